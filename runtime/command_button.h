// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_COMMAND_BUTTON_H
#define MOZARO_COMMAND_BUTTON_H

#include "runtime/control.h"

class QPushButton;

namespace formrt {

// A command button. Its face is drawn in its background colour; a click raises the Click event
// of its control array with the button's index.
class CommandButton : public Control
{
public:
    explicit CommandButton(Form &form, const ControlName &name = {});

    QString Caption() const;
    void SetCaption(const QString &caption);
    // What a screen reader is told once the button's Click handler has run; an empty text tells
    // nothing.
    void SetClickedText(const QString &text) { m_clickedText = text; }
    // Clicks the button as the player would: its Click event runs, and a screen reader is told
    // the clicked text after it. A disabled button does nothing.
    void click();

    void copySettingsFrom(const Control &model) override;

private:
    QPushButton *button() const;

    QString m_clickedText;
};

} // namespace formrt

#endif
