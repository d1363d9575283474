// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_TEXT_BOX_H
#define MOZARO_TEXT_BOX_H

#include "runtime/control.h"

class QPlainTextEdit;

namespace formrt {

class TextBoxWidget;

// A multi-line text box with a vertical scroll bar. Text gives back exactly what was last
// written, CR LF pairs included; the box breaks its lines at the CR LF pairs and wraps longer
// lines at its right edge. A locked box takes the focus and scrolls, but typing changes nothing.
// A box never shown has no view, only a stand-in (see Control::StandIn) that tells a screen
// reader its text; and text written before the view is on the screen waits for it to be shown,
// so that it is laid out once, at the box's own width.
class TextBox : public Control
{
public:
    explicit TextBox(Form &form, const ControlName &name = {});
    ~TextBox() override;

    QString Text() const { return m_text; }
    void SetText(const QString &text);

    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);

    void copySettingsFrom(const Control &model) override;
    // Its keys move the caret and select, locked or not.
    bool takesTyping() const override { return true; }

protected:
    QWidget *makeWidget() override;

private:
    friend class TextBoxWidget;
    QPlainTextEdit *edit() const;
    // Gives the view the text as it shows it, with line breaks for the CR LF pairs.
    QString showText();
    void showLocked(QPlainTextEdit *box) const;

    QString m_text;
    bool m_locked = false;
    bool m_settingText = false;
    bool m_textBehind = false;
};

} // namespace formrt

#endif
