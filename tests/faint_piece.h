// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FAINT_PIECE_H
#define MOZARO_FAINT_PIECE_H

#include "tests/window_layout.h"

#include <QImage>

// What an empty cell's drawing area shows while the whole picture is shown: the cell's piece of
// the picture blended at 30 % over the cell's colour, each channel 0.3 × the picture's and
// 0.7 × the colour's, rounded half to even.
inline QImage faintPiece(const QImage &picture, int cell, QRgb colour)
{
    QImage piece =
        picture.copy(windowlayout::pieceArea(cell)).convertToFormat(QImage::Format_RGB32);
    const auto mix = [](int p, int c) {
        const int tenths = 3 * p + 7 * c;
        const int whole = tenths / 10;
        return whole + (tenths % 10 > 5 || (tenths % 10 == 5 && whole % 2 == 1) ? 1 : 0);
    };
    for (int y = 0; y < piece.height(); ++y) {
        for (int x = 0; x < piece.width(); ++x) {
            const QRgb p = piece.pixel(x, y);
            piece.setPixel(x, y,
                qRgb(mix(qRed(p), qRed(colour)), mix(qGreen(p), qGreen(colour)),
                    mix(qBlue(p), qBlue(colour))));
        }
    }
    return piece;
}

#endif
