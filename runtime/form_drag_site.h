// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FORM_DRAG_SITE_H
#define MOZARO_FORM_DRAG_SITE_H

#include "runtime/drag.h"

namespace formrt {

class ControlHost;

// The drag on a form's controls. A press picks up a visible control whose drag is automatic,
// on the control's own widget; a drop over a control of an array raises that array's DragDrop
// with the control's index, the dragged control and the point in twips inside the target.
// A drop anywhere else does nothing.
//
// The keyboard drops onto the shown elements of the arrays that have a DragDrop handler. It
// first covers the one nearest to the dragged control in its row, so that a control standing
// left of a grid of targets starts at the grid's left edge and one standing right of it at
// its right edge; the arrow keys then move through that target's array as they move the
// focus. Afterwards the focus goes back to the dragged control, or when that has gone, to the
// next element of its array in the tab order, or when none is left, to the control before
// the array in the tab order, where Shift+Tab would leave it.
class FormDragSite : public DragSite
{
public:
    explicit FormDragSite(const ControlHost &host) : m_host(host) { }

    bool canDrag(const QWidget &widget) const override;
    void drop(QWidget &source, QPoint point) override;
    QWidget *firstDropTarget(const QWidget &source) const override;
    QWidget *dropTargetToward(const QWidget &target, int key) const override;
    QWidget *focusAfterDrag(const QWidget &source) const override;

private:
    const ControlHost &m_host;
};

} // namespace formrt

#endif
