// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_TWIPS_H
#define MOZARO_TWIPS_H

class QFont;

namespace formrt {

// Lengths on the form: twips in single precision, 1440 to the inch and 15 to a logical pixel.
using Twips = float;

inline constexpr int TwipsPerPixel = 15;

// Logical pixels of a length in twips, the nearest whole pixel with ties to even.
int toPixels(Twips length);

// Twips of a length in whole logical pixels.
inline constexpr Twips toTwips(int pixels)
{
    return static_cast<Twips>(pixels * TwipsPerPixel);
}

// A font given in points, laid out in logical pixels: a point is 20 twips, so at 15 twips to the
// pixel a font of p points is 4p/3 pixels high, to the nearest pixel.
QFont laidOutFont(const QFont &font);

} // namespace formrt

#endif
