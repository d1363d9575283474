// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/twips.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace formrt {

int toPixels(Twips length)
{
    // Widgets cannot be larger than 2^24 pixels; a length beyond that, or not a number, is
    // held at the limit rather than overflowing.
    constexpr double Limit = 16777215.0;
    const double pixels = std::nearbyint(static_cast<double>(length) / TwipsPerPixel);
    if (std::isnan(pixels))
        return 0;
    return static_cast<int>(std::clamp(pixels, -Limit, Limit));
}

QFont laidOutFont(const QFont &font)
{
    QFont laidOut = font;
    laidOut.setPixelSize(toPixels(static_cast<Twips>(font.pointSizeF() * 20.0)));
    return laidOut;
}

} // namespace formrt
