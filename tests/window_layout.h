// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_WINDOW_LAYOUT_H
#define MOZARO_WINDOW_LAYOUT_H

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

// Where the designed window shows what, in pixels of its client area (the design's twips / 15),
// for the programs that look at the window from outside: the end-to-end tests and the monkey,
// which play real input into it and read it off the screen, and the benchmarks, which do the
// same and paint its floor. Nothing here is read from the design: a control that moves in the
// design (design/design.cpp), or that the form's Load moves, means a change here.
namespace windowlayout {

inline constexpr int Pieces = 30;
// The board and the trays fill column by column: box i stands in column i / Rows, row i % Rows.
inline constexpr int Rows = 5;
inline constexpr int BoxSize = 50;
// A picture box draws inside its two-pixel sunken frame, and so does the text panel.
inline constexpr int FrameWidth = 2;
inline constexpr int AreaSize = BoxSize - 2 * FrameWidth;
inline constexpr QSize ClientSize(613, 424);
inline constexpr QSize PictureSize(300, 250);
inline constexpr QRect TitleStrip(152, 0, 297, 25);
inline constexpr QPoint BoardTopLeft(152, 32);
// The form's Load brings the tray rows level with the board's (the design has them 48 pixels
// apart).
inline constexpr int TrayTop = 32;
inline constexpr int TrayColumnLeft[Pieces / Rows] = { 0, 48, 96, 464, 512, 560 };
inline constexpr QRect ClearButton(504, 0, 65, 25);
// The text panel with its frame and scroll bar, and inside its two-pixel frame and left of its
// 16-pixel scroll bar.
inline constexpr QRect TextPanel(80, 296, 449, 121);
inline constexpr QRect TextArea(82, 298, 429, 117);
// A box that has the keyboard's focus marks it one pixel inside its drawing area; the tests read
// the drawing area within that ring wherever the focus may be on the box.
inline constexpr int FocusMarkRing = 2;
inline constexpr QRgb FormBackground = qRgb(192, 192, 255);
inline constexpr QRgb PanelPaper = qRgb(255, 255, 255);

// Board cell i and tray slot j, with their frames.
inline QRect cell(int i)
{
    return { BoardTopLeft.x() + (i / Rows) * BoxSize, BoardTopLeft.y() + (i % Rows) * BoxSize,
        BoxSize, BoxSize };
}

inline QRect traySlot(int j)
{
    return { TrayColumnLeft[j / Rows], TrayTop + (j % Rows) * BoxSize, BoxSize, BoxSize };
}

// Where a picture box draws: inside its sunken frame.
inline QRect drawingArea(const QRect &box)
{
    return box.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
}

// What a box shows of piece n: the drawing area's size of the picture from the piece's top left
// corner, which stands in column n / Rows and row n % Rows of the picture's 50-pixel grid.
inline QRect pieceArea(int n)
{
    return { (n / Rows) * BoxSize, (n % Rows) * BoxSize, AreaSize, AreaSize };
}

} // namespace windowlayout

#endif
