// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/form_drag_site.h"

#include "runtime/control.h"
#include "runtime/control_array.h"
#include "runtime/form.h"
#include "runtime/twips.h"

#include <QWidget>

namespace formrt {

bool FormDragSite::canDrag(const QWidget &widget) const
{
    const Control *control = m_form.controlOf(&widget);
    return control && control->widget() == &widget && control->DragAutomatic()
        && control->Visible();
}

void FormDragSite::drop(QWidget &source, QPoint point)
{
    Control *dragged = m_form.controlOf(&source);
    Control *target = m_form.controlAt(point.x(), point.y());
    if (!dragged || !target || !target->array())
        return;
    const QPoint inside = point - target->widget()->pos();
    target->array()->raiseDragDrop(
        target->Index(), *dragged, toTwips(inside.x()), toTwips(inside.y()));
}

} // namespace formrt
