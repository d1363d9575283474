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
    m_state = value;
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
