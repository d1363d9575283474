// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_KEY_ACTIONS_H
#define MOZARO_KEY_ACTIONS_H

#include <QtGlobal>

#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace formrt {

class Form;

// The codes of the keys as X and Wayland give them (QKeyEvent::nativeScanCode): the Linux
// input code of the key plus 8. A key's code is its place on the keyboard, whatever letter the
// layout gives it.
constexpr quint32 keyCodeOfLinuxKey(quint32 linuxKey)
{
    return linuxKey + 8;
}

// Keys of the window's own, each named by its code, which act wherever the player plays by keys:
// with the focus on any control that takes no typing, and while a control is carried by keys,
// which goes on. They act outside the form's events, alone (not with Ctrl, Alt or the logo
// key), and never while a key that a screen reader holds for its own commands is down (Insert,
// the keypad's Insert, Caps Lock), nor on a key held down and repeated.
class KeyActions
{
public:
    explicit KeyActions(const Form &form) : m_form(form) { }

    void add(quint32 keyCode, std::function<void()> action);

    // Every key pressed or let go on the form's widgets comes here before the drag takes it:
    // true when a key action has taken it.
    bool pressed(const QKeyEvent &event, const QWidget *focus);
    void released(const QKeyEvent &event);
    // The window lost the keyboard, which may take the release of a held key along.
    void keyboardLost() { m_readerKeysDown = 0; }

private:
    struct Action
    {
        quint32 keyCode;
        std::function<void()> act;
    };

    const Form &m_form;
    std::vector<Action> m_actions;
    int m_readerKeysDown = 0;
};

} // namespace formrt

#endif
