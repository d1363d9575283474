// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/command_button.h"

#include "runtime/accessibility.h"
#include "runtime/control_array.h"
#include "runtime/form.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace formrt {

namespace {

    // Turns the synchronous repaints of Qt's button, while it handles one event, into updates
    // that the window's next frame paints. Qt's button paints the whole window at once as it is
    // pressed and again as it is let go, before anything else is done; under a backlog of input
    // each press and release would wait for a frame of its own.
    class PaintWithNextFrame
    {
    public:
        explicit PaintWithNextFrame(QWidget *widget)
            : m_widget(widget), m_enabled(widget->updatesEnabled())
        {
            if (m_enabled)
                widget->setUpdatesEnabled(false);
        }
        ~PaintWithNextFrame() { resume(m_widget, m_enabled); }
        PaintWithNextFrame(const PaintWithNextFrame &) = delete;
        PaintWithNextFrame &operator=(const PaintWithNextFrame &) = delete;

        // Lets the widget paint again; it asks for a repaint of itself.
        static void resume(QWidget *widget, bool enabled = true)
        {
            if (widget && enabled && !widget->updatesEnabled())
                widget->setUpdatesEnabled(true);
        }

    private:
        QPointer<QWidget> m_widget;
        bool m_enabled;
    };

    // A command button that Return and Enter press when it has the focus, as Space does: on a
    // form, unlike in a dialog, Qt's button leaves those keys alone. Pressed and let go, it
    // shows so with the window's next frame, as every other control does; its handlers run
    // with it painting as usual.
    class CommandButtonWidget : public QPushButton
    {
    public:
        explicit CommandButtonWidget(QWidget *parent) : QPushButton(parent)
        {
            // Let go, the button is repainted before its Click is raised.
            connect(this, &QAbstractButton::released, this,
                [this] { PaintWithNextFrame::resume(this); });
        }

    protected:
        void keyPressEvent(QKeyEvent *event) override
        {
            if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (!event->isAutoRepeat())
                    click();
                event->accept();
                return;
            }
            const PaintWithNextFrame later(this);
            QPushButton::keyPressEvent(event);
        }

        void keyReleaseEvent(QKeyEvent *event) override
        {
            const PaintWithNextFrame later(this);
            QPushButton::keyReleaseEvent(event);
        }

        void mousePressEvent(QMouseEvent *event) override
        {
            const PaintWithNextFrame later(this);
            QPushButton::mousePressEvent(event);
        }

        void mouseReleaseEvent(QMouseEvent *event) override
        {
            const PaintWithNextFrame later(this);
            QPushButton::mouseReleaseEvent(event);
        }
    };

} // namespace

CommandButton::CommandButton(Form &form, const ControlName &name)
    : Control(form, new CommandButtonWidget(form.window()), name)
{
    button()->setAutoDefault(false);
    QObject::connect(button(), &QPushButton::clicked, button(), [this] {
        if (!array())
            return;
        // The handler may unload this very button: what it needs afterwards is taken first.
        const QPointer<QPushButton> clicked = button();
        const QString said = m_clickedText;
        array()->raiseClick(Index());
        if (clicked && !said.isEmpty())
            announce(clicked->window(), said);
    });
}

void CommandButton::click()
{
    button()->click();
}

QPushButton *CommandButton::button() const
{
    return static_cast<QPushButton *>(widget());
}

QString CommandButton::Caption() const
{
    return button()->text();
}

void CommandButton::SetCaption(const QString &caption)
{
    button()->setText(caption);
}

void CommandButton::copySettingsFrom(const Control &model)
{
    Control::copySettingsFrom(model);
    const auto &other = static_cast<const CommandButton &>(model);
    SetCaption(other.Caption());
    m_clickedText = other.m_clickedText;
}

} // namespace formrt
