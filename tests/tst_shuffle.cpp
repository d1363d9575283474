// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/random_numbers.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The deal for draws that take the first item of the pool except at one draw, where r is given.
QStringList dealWithOneDraw(int draw, float r)
{
    // A deal takes 29 draws for 30 pieces, so draw runs from 0 to 28; a larger index would fall
    // outside the list.
    QList<float> values(29, 0.0f);
    values[draw] = r;
    // The script has to be in place before BuildBoard takes its draws, and it stays until the
    // dealt list has been read.
    ScriptedRandomScope random(values);
    TestForm form;
    form.BuildBoard();
    return form.items(1);
}

} // namespace

// Checks the deal at three levels: where a single draw lands, one whole deal against a fixed list,
// and properties that hold for many seeds and for a second deal.
class tst_Shuffle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawPicksPosition_data();
    void drawPicksPosition();
    void goldenDeal();
    void anySequenceDealsAPermutation();
    void secondDealReplacesTheFirst();
};

// A row's draw n is 1000 r rounded to the nearest whole number, ties to even, and the position is
// n Mod L with L = 30 - draw pieces left. For 1/16 that is 62 Mod 30 = 2.
void tst_Shuffle::drawPicksPosition_data()
{
    QTest::addColumn<int>("draw");
    QTest::addColumn<float>("r");
    QTest::addColumn<QString>("picked");

    // With every other draw at r = 0, the pool before draw d is "d", …, "29".
    QTest::newRow("r = 0 draws 0 and moves the first item") << 0 << 0.0f << QStringLiteral("0");
    QTest::newRow("r = 1/16 makes 62.5, a tie that draws 62, position 2 of 30")
        << 0 << 0.0625f << QStringLiteral("2");
    QTest::newRow("r = 3/16 makes 187.5, a tie that draws 188, position 8 of 30")
        << 0 << 0.1875f << QStringLiteral("8");
    QTest::newRow("r = 0.9999 draws 1000, position 10 of 30")
        << 0 << 0.9999f << QStringLiteral("10");
    QTest::newRow("the largest r below 1 draws 1000, position 10 of 30")
        << 0 << 0.99999994f << QStringLiteral("10");
    // Before draw 23 the pool is "23" to "29", and 1000 Mod 7 = 6 picks its end.
    QTest::newRow("r = 0.9999 with 7 left draws 1000, position 6, the last")
        << 23 << 0.9999f << QStringLiteral("29");
    QTest::newRow("r = 0.9999 with 2 left draws 1000, position 0")
        << 28 << 0.9999f << QStringLiteral("28");
    QTest::newRow("r = 1/2 with 2 left draws 500, position 0")
        << 28 << 0.5f << QStringLiteral("28");
    QTest::newRow("r = 1/1024 with 2 left makes 0.98, draws 1, position 1")
        << 28 << 0.0009765625f << QStringLiteral("29");
}

void tst_Shuffle::drawPicksPosition()
{
    QFETCH(int, draw);
    QFETCH(float, r);
    QFETCH(QString, picked);
    const QStringList dealt = dealWithOneDraw(draw, r);
    QCOMPARE(dealt.at(draw), picked);
    // The pool stays in order around the picked item, and the last item comes without a draw.
    QStringList expected = piecesInOrder();
    // For draw 23 and piece "29" this gives 0 to 22, then 29, then 23 to 28. A deal that swapped
    // the picked item with another instead of closing the gap would fail here.
    expected.removeOne(picked);
    expected.insert(draw, picked);
    QCOMPARE(dealt, expected);
}

void tst_Shuffle::goldenDeal()
{
    // 29 draws of r = k/32 for k = 1, 2, …: n = 31.25 k rounded, k-th position n Mod L.
    ScriptedRandomScope random(goldenDraws());
    TestForm form;
    form.BuildBoard();
    QCOMPARE(random.source().draws, 29);
    QCOMPARE(random.source().seeds, 0);
    // The first three by hand: 31 Mod 30 = 1 picks "1"; 62 Mod 29 = 4 picks "5", as "1" is gone;
    // 94 Mod 28 = 10 picks "12".
    const QStringList golden = QString::fromLatin1("1 5 12 20 0 17 6 27 24 26 8 22 16 23 10 11 29 "
                                                   "7 15 25 18 13 28 3 4 14 2 21 9 19")
                                   .split(u' ');
    QCOMPARE(form.items(1), golden);
    QCOMPARE(form.items(0), QStringList());
    QCOMPARE(form.trayTags(), golden);
}

void tst_Shuffle::anySequenceDealsAPermutation()
{
    for (quint64 seed = 1; seed <= 200; ++seed) {
        formrt::setRandomSource(std::make_unique<formrt::PcgRandom>(seed * 7919));
        TestForm form;
        form.BuildBoard();
        QStringList dealt = form.items(1);
        QCOMPARE(form.List2(0).ListCount(), qint16(0));
        // Both lists are sorted as text, "10" before "2", which is enough to show that no piece is
        // missing or doubled.
        std::sort(dealt.begin(), dealt.end());
        QStringList all = piecesInOrder();
        std::sort(all.begin(), all.end());
        QCOMPARE(dealt, all);
    }
    // Unlike the scripted scope of the other tests, the source set in the loop is not bound to a
    // local object, so it is replaced by hand.
    formrt::setRandomSource(nullptr);
}

void tst_Shuffle::secondDealReplacesTheFirst()
{
    ScriptedRandomScope random(inOrderThenOneSixteenth());
    TestForm form;
    form.BuildBoard();
    QCOMPARE(form.items(1), piecesInOrder());
    form.ResetBoard();
    // Both deals read on through one script, 29 draws each; the second begins at 1/16 and so with
    // piece "2". A size of 30, not 60, shows that the first deal was cleared.
    QCOMPARE(random.source().draws, 58);
    const QStringList second = form.items(1);
    QCOMPARE(second.size(), 30);
    QCOMPARE(second.first(), QStringLiteral("2"));
    QCOMPARE(form.items(0), QStringList());
}

QTEST_MAIN(tst_Shuffle)
#include "tst_shuffle.moc"
