// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/text_box.h"

#include "runtime/accessibility.h"
#include "runtime/control_host.h"

#include <QMouseEvent>
#include <QPlainTextEdit>

namespace formrt {

namespace {

    // The text box's widget. Its text can be selected and copied, but not dragged away: a press
    // inside the selection starts a new selection there, as a press anywhere else does, instead
    // of picking the selected text up.
    class TextBoxWidget : public QPlainTextEdit
    {
    public:
        using QPlainTextEdit::QPlainTextEdit;

    protected:
        void mousePressEvent(QMouseEvent *event) override
        {
            QTextCursor cursor = textCursor();
            if (event->button() == Qt::LeftButton && cursor.hasSelection()) {
                const int at = cursorForPosition(event->position().toPoint()).position();
                if (at >= cursor.selectionStart() && at <= cursor.selectionEnd()) {
                    cursor.clearSelection();
                    setTextCursor(cursor);
                }
            }
            QPlainTextEdit::mousePressEvent(event);
        }
    };

} // namespace

TextBox::TextBox(ControlHost &host, const ControlName &name)
    : Control(host, new TextBoxWidget(host.window()), name)
{
    QPlainTextEdit *box = edit();
    box->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setTabChangesFocus(true);
    // What the player types into an unlocked box becomes its Text, with CR LF line breaks. Text
    // that SetText shows is not read back: it keeps the very text that was written.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [this] {
        if (!m_settingText)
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
    m_settingText = true;
    box->setPlainText(shown);
    m_settingText = false;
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
