// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_RANDOM_NUMBERS_H
#define MOZARO_RANDOM_NUMBERS_H

#include <QtGlobal>

#include <memory>

namespace formrt {

// Where Rnd takes its values from. The program uses one generator for its whole run; tests put
// a source of their own in its place to feed exact values.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Starts the sequence anew from a seed; Randomize gives the clock's nanoseconds since the
    // epoch.
    virtual void seed(quint64 value) = 0;
    // The next value r of the sequence, 0 <= r < 1.
    virtual float next() = 0;
};

// The program's generator: a 64-bit permuted congruential generator whose values are spread
// uniformly over the 2^24 single-precision steps of [0, 1). A seed is mixed before use, so that
// seeds close together start unrelated sequences.
class PcgRandom : public RandomSource
{
public:
    explicit PcgRandom(quint64 value = 0);
    void seed(quint64 value) override;
    float next() override;

private:
    quint64 m_state = 0;
};

// Puts a source in the place of the current one and returns the previous one; a null source
// brings back the program's own generator.
std::unique_ptr<RandomSource> setRandomSource(std::unique_ptr<RandomSource> source);

// Seeds the generator from the clock.
void Randomize();

// The next random value r, single precision, 0 <= r < 1.
float Rnd();

} // namespace formrt

#endif
