// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The reset's floor: the least work that shows the game's window as a reset leaves it, a new
// deal in the 30 tray slots, the board empty and the text panel empty. Its window paints the
// form's colour, the title strip, the clear button, the 30 empty cells and the text panel; the
// 30 slots are widgets of their own, opaque, each painting its sunken box and its piece, since
// each slot is a thing that a player picks up, a screen reader names and the focus rests on. A
// reset deals anew with the game's generator and the game's way of drawing the pieces, and
// repaints the slots, and the text panel only when it showed a text: nothing is made, shown,
// hidden or destroyed. From the same seed it deals what the game deals, reset for reset, so that
// the two windows can be compared pixel for pixel.
#ifndef MOZARO_BENCH_RESET_FLOOR_H
#define MOZARO_BENCH_RESET_FLOOR_H

#include "runtime/random_numbers.h"
#include "tests/window_layout.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>

namespace bench {

class ResetFloor
{
public:
    // A shown window of the first deal from the seed, with the description in the text panel.
    explicit ResetFloor(quint64 seed);
    ~ResetFloor();
    ResetFloor(const ResetFloor &) = delete;
    ResetFloor &operator=(const ResetFloor &) = delete;

    void reset();

    QWidget &window();
    const std::array<int, windowlayout::Pieces> &deal() const { return m_deal; }

private:
    class Background;
    class Slot;

    void dealAnew();

    formrt::PcgRandom m_random;
    QImage m_picture;
    QImage m_box;
    std::array<int, windowlayout::Pieces> m_deal {};
    QString m_text;
    Background *m_window;
    std::array<Slot *, windowlayout::Pieces> m_slots {};
};

} // namespace bench

#endif
