// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/command_button.h"

#include "runtime/control_array.h"
#include "runtime/control_host.h"

#include <QPushButton>

namespace formrt {

CommandButton::CommandButton(ControlHost &host, const ControlName &name)
    : Control(host, new QPushButton(host.window()), name)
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
