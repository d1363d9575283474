// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_KEYBOARD_NAVIGATION_H
#define MOZARO_KEYBOARD_NAVIGATION_H

#include <Qt>

#include <functional>

namespace formrt {

class Control;

// Whether a key press is a bare arrow key: no Shift, Control, Alt or Meta with it (the keypad's
// arrows count too).
bool isArrowKey(int key, Qt::KeyboardModifiers modifiers);

// Whether the control can take the focus from the keyboard now: it is shown, enabled and has a
// tab stop.
bool takesKeyboardFocus(const Control &control);

// The element of the control's array that an arrow key leads to, among those that accept says
// yes to: the nearest one whose centre lies beyond the control's in the arrow's direction.
// Elements in line with the control (overlapping its rows for Left and Right, its columns for
// Up and Down) come first; among the others the distance across the arrow counts twice, and of
// two as near the one less aside is taken. Null when the control is in no array, the key is no
// arrow, or no element lies that way. Positions are the controls' own, in twips.
Control *elementToward(const Control &control, int key,
    const std::function<bool(const Control &)> &accept = takesKeyboardFocus);

} // namespace formrt

#endif
