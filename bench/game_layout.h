// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// Where the game's window shows its controls, in pixels (the design's twips / 15): what the
// tools that play input into the window, paint its floor or read its frames need to know.
#ifndef MOZARO_GAME_LAYOUT_H
#define MOZARO_GAME_LAYOUT_H

#include <array>

namespace bench::layout {

constexpr int WindowWidth = 613;
constexpr int WindowHeight = 424;
constexpr int Pieces = 30;
constexpr int PieceSize = 50;
// A picture box's drawing area lies inside its two-pixel panel.
constexpr int BoxPanel = 2;
constexpr int BoardLeft = 152;
constexpr int BoardTop = 32;
// Tray slot i stands in tray column i / 5 and tray row i % 5; the form's Load brings the rows
// level with the board's (the design has them 48 pixels apart).
constexpr std::array<int, 6> TrayColumnLeft { 0, 48, 96, 464, 512, 560 };
constexpr std::array<int, 5> TrayRowTop { 32, 82, 132, 182, 232 };
constexpr int ClearButtonLeft = 504;
constexpr int ClearButtonWidth = 65;
constexpr int ClearButtonHeight = 25;

constexpr int traySlotLeft(int slot)
{
    return TrayColumnLeft[static_cast<unsigned>(slot / 5)];
}

constexpr int traySlotTop(int slot)
{
    return TrayRowTop[static_cast<unsigned>(slot % 5)];
}

// Cell i of the board, and piece i of the picture, stand in column i / 5 and row i % 5.
constexpr int pieceLeft(int piece)
{
    return (piece / 5) * PieceSize;
}

constexpr int pieceTop(int piece)
{
    return (piece % 5) * PieceSize;
}

} // namespace bench::layout

#endif
