// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/text_box.h"

#include "runtime/accessibility.h"
#include "runtime/form.h"

#include <QPlainTextEdit>

namespace formrt {

TextBox::TextBox(Form &form, const QString &name)
    : Control(form, new QPlainTextEdit(form.window()), name)
{
    QPlainTextEdit *box = edit();
    box->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setTabChangesFocus(true);
    // What the player types reaches m_text only through SetText, so Text stays as written.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [this] {
        if (!m_locked)
            m_text = edit()->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    });
}

QPlainTextEdit *TextBox::edit() const
{
    return static_cast<QPlainTextEdit *>(widget());
}

void TextBox::SetText(const QString &text)
{
    QPlainTextEdit *box = edit();
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const bool locked = m_locked;
    m_locked = true;
    box->setPlainText(shown);
    m_locked = locked;
    m_text = text;
    // What the program writes into a read-only box on the screen is news for the player.
    if (m_locked && box->isVisible())
        announce(box, shown);
}

void TextBox::SetLocked(bool locked)
{
    m_locked = locked;
    QPlainTextEdit *box = edit();
    box->setReadOnly(locked);
    if (locked) {
        // Read-only, yet the caret moves and the text can be selected, with mouse or keys.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void TextBox::copySettingsFrom(const Control &model)
{
    Control::copySettingsFrom(model);
    const auto &box = static_cast<const TextBox &>(model);
    SetLocked(box.m_locked);
    SetText(box.m_text);
}

} // namespace formrt
