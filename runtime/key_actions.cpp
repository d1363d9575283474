// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/key_actions.h"

#include "runtime/control.h"
#include "runtime/form.h"

#include <QKeyEvent>

namespace formrt {

namespace {

    // A key that screen readers hold down for their own commands, such as Insert+H.
    bool isScreenReaderKey(const QKeyEvent &event)
    {
        return event.key() == Qt::Key_Insert || event.key() == Qt::Key_CapsLock;
    }

} // namespace

void KeyActions::add(quint32 keyCode, std::function<void()> action)
{
    // Order matters: pressed() stops at the first action with a matching code, so a later one with
    // the same code never runs.
    m_actions.push_back({ keyCode, std::move(action) });
}

bool KeyActions::pressed(const QKeyEvent &event, const QWidget *focus)
{
    if (isScreenReaderKey(event)) {
        // A held key counts once, as released() skips repeats too: Insert and Caps Lock together
        // make 2.
        if (!event.isAutoRepeat())
            ++m_readerKeysDown;
        return false;
    }
    constexpr Qt::KeyboardModifiers Chords =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (m_readerKeysDown > 0 || event.nativeScanCode() == 0 || (event.modifiers() & Chords))
        return false;
    for (const Action &action : m_actions) {
        if (action.keyCode != event.nativeScanCode())
            continue;
        const Control *focused = focus ? m_form.controlOf(focus) : nullptr;
        if (focused && focused->takesTyping())
            return false;
        // A repeat is still taken, so a held key does not go on to the drag.
        if (!event.isAutoRepeat())
            action.act();
        return true;
    }
    return false;
}

void KeyActions::released(const QKeyEvent &event)
{
    // After keyboardLost() has zeroed the count, a late release must not make it -1, or the next
    // press would only reach 0 and hold nothing back.
    if (isScreenReaderKey(event) && !event.isAutoRepeat() && m_readerKeysDown > 0)
        --m_readerKeysDown;
}

} // namespace formrt
