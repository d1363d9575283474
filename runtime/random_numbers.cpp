// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/random_numbers.h"

#include <chrono>

namespace formrt {

PcgRandom::PcgRandom(quint64 value)
{
    seed(value);
}

void PcgRandom::seed(quint64 value)
{
    // The seed is mixed before it becomes the state, or nearby seeds, such as clock values a
    // millisecond or a day apart, would start nearly the same sequence: the first output comes
    // almost straight from the state. SplitMix64's step and finaliser are a bijection in which
    // every bit of the seed reaches every bit of the state.
    quint64 z = value + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    m_state = z ^ (z >> 31U);
}

float PcgRandom::next()
{
    // PCG-XSH-RR: a 64-bit linear congruential step with a permuted 32-bit output.
    const quint64 old = m_state;
    m_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorShifted = static_cast<quint32>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<quint32>(old >> 59U);
    const quint32 bits = (xorShifted >> rotation) | (xorShifted << ((32U - rotation) & 31U));
    // The top 24 bits make a float below 1 exactly.
    return static_cast<float>(bits >> 8U) * (1.0f / 16777216.0f);
}

namespace {

    std::unique_ptr<RandomSource> &current()
    {
        static std::unique_ptr<RandomSource> source = std::make_unique<PcgRandom>();
        return source;
    }

} // namespace

std::unique_ptr<RandomSource> setRandomSource(std::unique_ptr<RandomSource> source)
{
    std::unique_ptr<RandomSource> previous = std::move(current());
    current() = source ? std::move(source) : std::make_unique<PcgRandom>();
    return previous;
}

void Randomize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    current()->seed(
        static_cast<quint64>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

float Rnd()
{
    return current()->next();
}

} // namespace formrt
