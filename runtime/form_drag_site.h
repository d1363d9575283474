// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FORM_DRAG_SITE_H
#define MOZARO_FORM_DRAG_SITE_H

#include "runtime/drag.h"

namespace formrt {

class Form;

// The drag on a form's controls. A press picks up a visible control whose drag is automatic,
// on the control's own widget; a drop over a control of an array raises that array's DragDrop
// with the control's index, the dragged control and the point in twips inside the target.
// A drop anywhere else does nothing.
class FormDragSite : public DragSite
{
public:
    explicit FormDragSite(const Form &form) : m_form(form) { }

    bool canDrag(const QWidget &widget) const override;
    void drop(QWidget &source, QPoint point) override;

private:
    const Form &m_form;
};

} // namespace formrt

#endif
