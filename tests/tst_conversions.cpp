// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/conversions.h"
#include "runtime/runtime_error.h"

#include <QTest>

#include <cmath>
#include <limits>

using formrt::RuntimeError;

// Checks the formrt number conversions with Qt Test: rounding to 16 and 32 bits, reading a number
// from text, writing one as text, and products that raise an error instead of handing back
// infinity or NaN. Where a test has a partner ending in _data, the partner fills a table and the
// test body runs once per row, fetching the columns by name. Failures arrive as RuntimeError, and
// two of the tests also compare its kind. The kind travels through a table column as well, so it
// is declared as a meta type here, at global scope.
Q_DECLARE_METATYPE(RuntimeError::Kind)

class tst_Conversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toInteger_data();
    void toInteger();
    void toIntegerOverflow_data();
    void toIntegerOverflow();
    void val_data();
    void val();
    void toText();
    void checkedProduct();
    void checkedProductRaises_data();
    void checkedProductRaises();
};

void tst_Conversions::toInteger_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("nearest");

    // A tie goes to the even neighbour. Rounding half up would turn 0.5 into 1 and 2.5 into 3, so
    // these rows tell the two rules apart.
    QTest::newRow("0.5 is a tie and goes to 0") << 0.5 << 0;
    QTest::newRow("1.5 is a tie and goes to 2") << 1.5 << 2;
    QTest::newRow("2.5 is a tie and goes to 2") << 2.5 << 2;
    QTest::newRow("3.5 is a tie and goes to 4") << 3.5 << 4;
    QTest::newRow("62.5 is a tie and goes to 62") << 62.5 << 62;
    QTest::newRow("999.5 is a tie and goes to 1000") << 999.5 << 1000;
    QTest::newRow("-2.5 is a tie and goes to -2") << -2.5 << -2;
    QTest::newRow("2.4999 goes down") << 2.4999 << 2;
    QTest::newRow("2.5001 goes up") << 2.5001 << 3;
    QTest::newRow("4502.5 is a tie and goes to 4502") << 4502.5 << 4502;
    QTest::newRow("the largest 16-bit value") << 32767.49 << 32767;
    // The range is judged after rounding: -32768.5 itself lies below the 16-bit minimum, but its
    // even neighbour -32768 is still inside.
    QTest::newRow("the smallest 16-bit value, a tie to even") << -32768.5 << -32768;
}

void tst_Conversions::toInteger()
{
    QFETCH(double, value);
    QFETCH(int, nearest);
    // Every row rounds to a value within 16 bits, so one expected number serves both widths.
    QCOMPARE(formrt::ToInteger16(value), static_cast<qint16>(nearest));
    QCOMPARE(formrt::ToInteger32(value), static_cast<qint32>(nearest));
}

void tst_Conversions::toIntegerOverflow_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fitsIn32Bits");

    // The tie between 32767 and 32768 goes to the even 32768, one past the 16-bit maximum. It
    // still fits in 32 bits, hence true.
    QTest::newRow("32767.5 rounds to 32768") << 32767.5 << true;
    QTest::newRow("-32768.51 rounds to -32769") << -32768.51 << true;
    QTest::newRow("2147483647.5 rounds to 2^31") << 2147483647.5 << false;
    QTest::newRow("-2147483649") << -2147483649.0 << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void tst_Conversions::toIntegerOverflow()
{
    QFETCH(double, value);
    QFETCH(bool, fitsIn32Bits);
    try {
        formrt::ToInteger16(value);
        // Reached only when the call returns normally; the result itself is of no interest.
        QFAIL("no overflow raised for 16 bits");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.kind(), RuntimeError::Kind::Overflow);
    }
    if (fitsIn32Bits) {
        // By default nearbyint also sends ties to even, so it expects 32768 for 32767.5 and -32769
        // for -32768.51.
        QCOMPARE(formrt::ToInteger32(value), static_cast<qint32>(std::nearbyint(value)));
    } else {
        QVERIFY_THROWS_EXCEPTION(RuntimeError, formrt::ToInteger32(value));
    }
}

void tst_Conversions::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    QTest::newRow("a piece text") << QStringLiteral("17") << 17.0;
    QTest::newRow("zero") << QStringLiteral("0") << 0.0;
    QTest::newRow("the last piece") << QStringLiteral("29") << 29.0;
    QTest::newRow("a negative whole number") << QStringLiteral("-12") << -12.0;
    QTest::newRow("15 digits") << QStringLiteral("123456789012345") << 123456789012345.0;
    // Up to 2^53, which is 9007199254740992, a double holds each whole number exactly, so these 16
    // digits lose nothing. The 20 digits of the next row are past that and become the nearest
    // double.
    QTest::newRow("16 digits") << QStringLiteral("1234567890123456") << 1234567890123456.0;
    QTest::newRow("20 digits, rounded")
        << QStringLiteral("12345678901234567891") << 12345678901234567891.0;
    QTest::newRow("leading blanks are skipped") << QStringLiteral("  \t5") << 5.0;
    QTest::newRow("a leading plus is skipped") << QStringLiteral("+5") << 5.0;
    QTest::newRow("a plus after blanks, with a fraction") << QStringLiteral(" +2.5") << 2.5;
    QTest::newRow("reading stops at the first letter") << QStringLiteral("12abc") << 12.0;
    QTest::newRow("a sign and a fraction") << QStringLiteral("-3.25") << -3.25;
    QTest::newRow("an exponent") << QStringLiteral("1.5E3") << 1500.0;
    QTest::newRow("an unfinished exponent is not read") << QStringLiteral("7e") << 7.0;
    QTest::newRow("a fraction without leading digit") << QStringLiteral(".5") << 0.5;
    QTest::newRow("a word is 0") << QStringLiteral("пъзел") << 0.0;
    QTest::newRow("an empty text is 0") << QString() << 0.0;
    QTest::newRow("a lone sign is 0") << QStringLiteral("-") << 0.0;
    QTest::newRow("a decimal comma ends the number") << QStringLiteral("2,5") << 2.0;
    QTest::newRow("too small a number is 0") << QStringLiteral("1e-999") << 0.0;
}

void tst_Conversions::val()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    // QCOMPARE grants doubles a small relative tolerance, which shrinks to nothing at 0: a row
    // that expects 0 passes only with exactly 0.
    QCOMPARE(formrt::Val(text), number);
}

void tst_Conversions::toText()
{
    QCOMPARE(formrt::ToText(0), QStringLiteral("0"));
    QCOMPARE(formrt::ToText(29), QStringLiteral("29"));
    QCOMPARE(formrt::ToText(-7), QStringLiteral("-7"));
    QCOMPARE(formrt::ToText(32767), QStringLiteral("32767"));
    // Asked again, a number gives the same text.
    for (const qint32 n : { 0, 29, 99, 100 })
        QCOMPARE(formrt::ToText(n), QString::number(n));
    // The two ends of the exponent range differ: 1e999 raises an error, while 1e-999 reads as 0 in
    // val_data.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, formrt::Val(QStringLiteral("1e999")));
}

void tst_Conversions::checkedProduct()
{
    QCOMPARE(formrt::CheckedProduct(3.0f, 750.0f), 2250.0f);
    // Rounded to single precision: 16777217 is not a float.
    QCOMPARE(formrt::CheckedProduct(16777217.0f / 2.0f, 2.0f), 16777216.0f);
    // In double precision r × 1000 is exact for a single-precision r.
    const float r = 0.99999994f;
    // r is 1 - 2^-24 and needs 24 bits; 1000 needs 10. The product fits easily in the 53 bits of a
    // double, so nothing is rounded away.
    QCOMPARE(formrt::CheckedProduct(static_cast<double>(r), 1000.0), 999.99994039535522);
}

void tst_Conversions::checkedProductRaises_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<RuntimeError::Kind>("kind");

    const float infinity = std::numeric_limits<float>::infinity();
    // Both factors are finite; only the product leaves the range of float.
    QTest::newRow("past the largest float")
        << std::numeric_limits<float>::max() << 2.0f << RuntimeError::Kind::Overflow;
    // IEEE arithmetic gives NaN here, not infinity, so the expected kind differs from the row
    // above.
    QTest::newRow("zero times infinity")
        << 0.0f << infinity << RuntimeError::Kind::InvalidOperation;
}

void tst_Conversions::checkedProductRaises()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(RuntimeError::Kind, kind);
    try {
        formrt::CheckedProduct(a, b);
        QFAIL("no error raised");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.kind(), kind);
    }
}

// No application object is created, since nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(tst_Conversions)
#include "tst_conversions.moc"
