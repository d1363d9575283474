// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/label.h"

#include "runtime/form.h"

#include <QLabel>

namespace formrt {

// Presents a QLabel through the Control interface. The constructor makes the widget on the form's
// window and hands it to Control, and label() casts it back, which holds only while widget() is
// that QLabel. The caption and the alignment are kept in the QLabel itself.
Label::Label(Form &form, const ControlName &name) : Control(form, new QLabel(form.window()), name)
{
    label()->setWordWrap(true);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label()->setForegroundRole(QPalette::ButtonText);
}

QLabel *Label::label() const
{
    return static_cast<QLabel *>(widget());
}

QString Label::Caption() const
{
    return label()->text();
}

void Label::SetCaption(const QString &caption)
{
    label()->setText(caption);
}

void Label::SetAlignment(Alignment alignment)
{
    const Qt::Alignment horizontal = alignment == Alignment::Center
        ? Qt::AlignHCenter
        : (alignment == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft);
    label()->setAlignment(horizontal | Qt::AlignTop);
}

void Label::copySettingsFrom(const Control &model)
{
    Control::copySettingsFrom(model);
    const QLabel *other = static_cast<const Label &>(model).label();
    // The model must be a Label too, as the cast above is unchecked.
    label()->setAlignment(other->alignment());
    label()->setText(other->text());
}

} // namespace formrt
