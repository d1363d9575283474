// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/command_button.h"

#include "runtime/control_array.h"
#include "runtime/control_host.h"

#include <QKeyEvent>
#include <QPushButton>

namespace formrt {

namespace {

    // A command button that Return and Enter press when it has the focus, as Space does: on a
    // form, unlike in a dialog, Qt's button leaves those keys alone.
    class CommandButtonWidget : public QPushButton
    {
    public:
        using QPushButton::QPushButton;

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
            QPushButton::keyPressEvent(event);
        }
    };

} // namespace

CommandButton::CommandButton(ControlHost &host, const ControlName &name)
    : Control(host, new CommandButtonWidget(host.window()), name)
{
    button()->setAutoDefault(false);
    QObject::connect(button(), &QPushButton::clicked, button(), [this] {
        if (array())
            array()->raiseClick(Index());
    });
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
    SetCaption(static_cast<const CommandButton &>(model).Caption());
}

} // namespace formrt
