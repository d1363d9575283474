// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/conversions.h"

#include "runtime/runtime_error.h"

#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

namespace formrt {

namespace {

    template <typename Integer> Integer roundToInteger(double value)
    {
        // nearbyint rounds in the current mode, which the program never changes from the default
        // round-to-nearest-even.
        const double rounded = std::nearbyint(value);
        if (!(rounded >= static_cast<double>(std::numeric_limits<Integer>::min())
                && rounded <= static_cast<double>(std::numeric_limits<Integer>::max()))) {
            throw RuntimeError(RuntimeError::Kind::Overflow, QStringLiteral("Overflow"));
        }
        return static_cast<Integer>(rounded);
    }

    void raiseOnFloatingPointStatus()
    {
        const int status = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
        if (status & FE_DIVBYZERO)
            throw RuntimeError(
                RuntimeError::Kind::DivisionByZero, QStringLiteral("Division by zero"));
        if (status & FE_INVALID)
            throw RuntimeError(RuntimeError::Kind::InvalidOperation,
                QStringLiteral("Invalid floating-point operation"));
        if (status & FE_OVERFLOW)
            throw RuntimeError(RuntimeError::Kind::Overflow, QStringLiteral("Overflow"));
    }

    template <typename Real> Real checkedProduct(Real a, Real b)
    {
        // The operands pass through volatile so that the multiplication happens here, between
        // clearing and testing the status, and is never folded or moved by the optimiser.
        volatile Real left = a;
        volatile Real right = b;
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile Real product = left * right;
        raiseOnFloatingPointStatus();
        return product;
    }

    bool isBlank(QChar c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    }

    bool isDigit(QChar c)
    {
        return c >= u'0' && c <= u'9';
    }

} // namespace

qint16 ToInteger16(double value)
{
    return roundToInteger<qint16>(value);
}

qint32 ToInteger32(double value)
{
    return roundToInteger<qint32>(value);
}

double Val(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    qsizetype digits = i - digitsStart;
    if (i < n && text[i] == u'.') {
        const qsizetype fraction = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        digits += i - fraction;
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (i < n && isDigit(text[i])) {
            while (i < n && isDigit(text[i]))
                ++i;
            end = i;
        }
    }
    // A whole number of up to 15 digits, as the form's tags are, is exact as it is read.
    const qsizetype wholeDigits = end - digitsStart;
    if (digits == wholeDigits && digits <= 15) {
        double whole = 0.0;
        for (qsizetype d = digitsStart; d < end; ++d)
            whole = whole * 10.0 + (text[d].unicode() - u'0');
        return text[start] == u'-' ? -whole : whole;
    }
    // from_chars reads the C locale's notation whatever locale the program runs in.
    QByteArray number = text.mid(start, end - start).toLatin1();
    if (number.startsWith('+'))
        number.remove(0, 1);
    double value = 0.0;
    const auto [last, error] = std::from_chars(number.cbegin(), number.cend(), value);
    Q_UNUSED(last);
    if (error == std::errc::result_out_of_range) {
        // Too small a number reads as 0; too large a one does not fit a double.
        if (number.contains("e-") || number.contains("E-"))
            return 0.0;
        throw RuntimeError(RuntimeError::Kind::Overflow, QStringLiteral("Overflow"));
    }
    return value;
}

QString ToText(qint32 value)
{
    // The form's code numbers its cells and pieces with small numbers at every deal: their texts
    // are made once and shared. The runtime runs on the GUI thread alone.
    constexpr qint32 Kept = 100;
    if (value < 0 || value >= Kept)
        return QString::number(value);
    static std::array<QString, Kept> texts;
    QString &text = texts[static_cast<std::size_t>(value)];
    if (text.isNull())
        text = QString::number(value);
    return text;
}

float CheckedProduct(float a, float b)
{
    return checkedProduct(a, b);
}

double CheckedProduct(double a, double b)
{
    return checkedProduct(a, b);
}

} // namespace formrt
