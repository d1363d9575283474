// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_LABEL_H
#define MOZARO_LABEL_H

#include "runtime/control.h"

class QLabel;

namespace formrt {

// A label: a caption on its background colour, which fills the whole rectangle, without frame.
// It never takes the focus.
class Label : public Control
{
public:
    enum class Alignment { Left, Right, Center };

    explicit Label(Form &form, const ControlName &name = {});

    QString Caption() const;
    void SetCaption(const QString &caption);
    void SetAlignment(Alignment alignment);

    void copySettingsFrom(const Control &model) override;

private:
    QLabel *label() const;
};

} // namespace formrt

#endif
