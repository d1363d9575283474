// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_TEXT_BOX_H
#define MOZARO_TEXT_BOX_H

#include "runtime/control.h"

class QPlainTextEdit;

namespace formrt {

// A multi-line text box with a vertical scroll bar. Text gives back exactly what was last
// written, CR LF pairs included; the box breaks its lines at the CR LF pairs and wraps longer
// lines at its right edge. A locked box takes the focus and scrolls, but typing changes nothing.
class TextBox : public Control
{
public:
    explicit TextBox(ControlHost &host, const ControlName &name = {});

    QString Text() const { return m_text; }
    void SetText(const QString &text);

    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);

    void copySettingsFrom(const Control &model) override;

private:
    QPlainTextEdit *edit() const;

    QString m_text;
    bool m_locked = false;
    bool m_settingText = false;
};

} // namespace formrt

#endif
