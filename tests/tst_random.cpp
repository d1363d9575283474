// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/random_numbers.h"

#include <QTest>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The clock as Randomize hands it to the generator: nanoseconds since the epoch, here
// 2026-03-01 09:30 UTC.
constexpr quint64 Start = 1772357400000000000ULL;
constexpr quint64 Millisecond = 1000000ULL;
constexpr quint64 Second = 1000 * Millisecond;
constexpr quint64 Day = 86400 * Second;

// Pearson's statistic of counts that should be equal.
double chiSquare(const std::vector<int> &counts, int total)
{
    const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
    double sum = 0;
    for (const int count : counts)
        sum += (count - expected) * (count - expected) / expected;
    return sum;
}

} // namespace

// The program's own generator behind Rnd.
class tst_Random : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { formrt::setRandomSource(nullptr); }

    void valuesAreSteps_data();
    void valuesAreSteps();
    void nearbyClockSeedsDealUnrelated_data();
    void nearbyClockSeedsDealUnrelated();
    void randomizeReadsTheClockFinely();
};

void tst_Random::valuesAreSteps_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::newRow("seed 0") << quint64(0);
    QTest::newRow("seed 1") << quint64(1);
    QTest::newRow("a clock value") << Start;
    QTest::newRow("all bits set") << ~quint64(0);
}

void tst_Random::valuesAreSteps()
{
    // Single precision in [0, 1) in steps of 2^-24, reaching both ends of the range: the
    // deal relies on r × 1000 being exact in double precision and below 1000.5.
    QFETCH(quint64, seed);
    formrt::PcgRandom generator(seed);
    float lowest = 1;
    float highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = generator.next();
        QVERIFY2(r >= 0.0f && r < 1.0f, qPrintable(QString::number(r, 'g', 9)));
        const double steps = static_cast<double>(r) * 16777216.0;
        QCOMPARE(steps, std::floor(steps));
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    QVERIFY2(lowest < 0.001f, qPrintable(QString::number(lowest)));
    QVERIFY2(highest > 0.999f, qPrintable(QString::number(highest)));
}

void tst_Random::nearbyClockSeedsDealUnrelated_data()
{
    QTest::addColumn<quint64>("apart");
    QTest::newRow("starts a millisecond apart") << Millisecond;
    QTest::newRow("starts a second apart") << Second;
    QTest::newRow("starts a day apart") << Day;
}

void tst_Random::nearbyClockSeedsDealUnrelated()
{
    // 300 starts at fixed clock values, each seeding the program's generator as Randomize does:
    // the first value falls evenly into tenths of [0, 1), and the first tray slot gets each of
    // the 30 pieces about equally often. The bounds are the chi-square values that even counts
    // exceed once in a thousand: 27.88 with 9 degrees of freedom, 58.30 with 29.
    QFETCH(quint64, apart);
    constexpr int Starts = 300;
    std::vector<int> tenths(10);
    std::vector<int> firstPieces(30);
    TestForm form;
    for (int start = 0; start < Starts; ++start) {
        const quint64 clock = Start + static_cast<quint64>(start) * apart;
        auto generator = std::make_unique<formrt::PcgRandom>();
        generator->seed(clock);
        const float first = formrt::PcgRandom(*generator).next();
        ++tenths.at(static_cast<std::size_t>(first * 10.0f));
        formrt::setRandomSource(std::move(generator));
        if (start == 0)
            form.BuildBoard();
        else
            form.ResetBoard();
        ++firstPieces.at(form.Picture3(0).Tag().toUInt());
    }
    const double valueSpread = chiSquare(tenths, Starts);
    const double pieceSpread = chiSquare(firstPieces, Starts);
    qInfo("chi-square of the first value %.2f, of the first slot's piece %.2f", valueSpread,
        pieceSpread);
    QVERIFY2(valueSpread < 27.88, qPrintable(QString::number(valueSpread)));
    QVERIFY2(pieceSpread < 58.30, qPrintable(QString::number(pieceSpread)));
}

void tst_Random::randomizeReadsTheClockFinely()
{
    // Two games started a few milliseconds apart, within one second of the clock, deal
    // differently: Randomize reads the clock finer than whole seconds.
    using Clock = std::chrono::system_clock;
    const auto withinSecond = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   Clock::now().time_since_epoch())
                   .count()
            % 1000;
    };
    while (withinSecond() > 900) { }
    const auto firstValues = [] {
        formrt::Randomize();
        QList<float> values;
        for (int k = 0; k < 4; ++k)
            values << formrt::Rnd();
        return values;
    };
    const QList<float> first = firstValues();
    const Clock::time_point seeded = Clock::now();
    while (Clock::now() - seeded < std::chrono::milliseconds(3)) { }
    const QList<float> second = firstValues();
    QVERIFY2(first != second, qPrintable(QString::number(first.first())));
}

QTEST_MAIN(tst_Random)
#include "tst_random.moc"
