// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_WINDOW_LAYOUT_H
#define MOZARO_WINDOW_LAYOUT_H

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

// Where the designed window shows what, in pixels of its client area, as the end-to-end tests
// read it off the screen.
namespace windowlayout {

inline constexpr int Pieces = 30;
inline constexpr int Rows = 5;
inline constexpr int BoxSize = 50;
inline constexpr int FrameWidth = 2;
inline constexpr int AreaSize = BoxSize - 2 * FrameWidth;
inline constexpr QSize ClientSize(613, 424);
inline constexpr QSize PictureSize(300, 250);
inline constexpr QPoint BoardTopLeft(152, 32);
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

} // namespace windowlayout

#endif
