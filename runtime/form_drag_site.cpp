// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/form_drag_site.h"

#include "runtime/control.h"
#include "runtime/control_array.h"
#include "runtime/control_host.h"
#include "runtime/keyboard_navigation.h"
#include "runtime/twips.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace formrt {

namespace {

    // A shown control that a keyboard drop can be made on.
    bool takesDrops(const Control &control)
    {
        return control.array() && control.array()->hasDragDropHandler() && control.Visible()
            && control.widget()->isVisible();
    }

} // namespace

bool FormDragSite::canDrag(const QWidget &widget) const
{
    const Control *control = m_host.controlOf(&widget);
    return control && control->widget() == &widget && control->DragAutomatic()
        && control->Visible();
}

void FormDragSite::drop(QWidget &source, QPoint point)
{
    Control *dragged = m_host.controlOf(&source);
    Control *target = m_host.controlAt(point.x(), point.y());
    if (!dragged || !target || !target->array())
        return;
    const QPoint inside = point - target->widget()->pos();
    target->array()->raiseDragDrop(
        target->Index(), *dragged, toTwips(inside.x()), toTwips(inside.y()));
}

QWidget *FormDragSite::firstDropTarget(const QWidget &source) const
{
    const Control *dragged = m_host.controlOf(&source);
    if (!dragged)
        return nullptr;
    const QRect from = source.geometry();
    // Targets in the dragged control's row first, then the nearest across, then the nearest
    // up or down; ties go in the tab order.
    Control *best = nullptr;
    std::tuple<bool, int, int> bestRank;
    for (Control *candidate : m_host.tabOrder()) {
        if (candidate == dragged || !takesDrops(*candidate))
            continue;
        const QRect place = candidate->widget()->geometry();
        const bool inRow = place.top() <= from.bottom() && from.top() <= place.bottom();
        const std::tuple<bool, int, int> rank { !inRow,
            std::abs(place.center().x() - from.center().x()),
            std::abs(place.center().y() - from.center().y()) };
        if (!best || rank < bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best ? best->widget() : nullptr;
}

QWidget *FormDragSite::dropTargetToward(const QWidget &target, int key) const
{
    const Control *covered = m_host.controlOf(&target);
    if (!covered)
        return nullptr;
    Control *next = elementToward(*covered, key, takesDrops);
    return next ? next->widget() : nullptr;
}

QWidget *FormDragSite::focusAfterDrag(const QWidget &source) const
{
    const Control *dragged = m_host.controlOf(&source);
    if (!dragged)
        return nullptr;
    if (takesKeyboardFocus(*dragged))
        return dragged->widget();
    // The dragged control's group: its array, or the control alone.
    const auto inGroup = [dragged](const Control *control) {
        return dragged->array() ? control->array() == dragged->array() : control == dragged;
    };
    const std::vector<Control *> order = m_host.tabOrder();
    const std::size_t count = order.size();
    const auto place =
        static_cast<std::size_t>(std::find(order.cbegin(), order.cend(), dragged) - order.cbegin());
    // The next element of its array that can take the focus, round the tab order.
    for (std::size_t step = 1; step < count; ++step) {
        const Control *next = order[(place + step) % count];
        if (inGroup(next) && takesKeyboardFocus(*next))
            return next->widget();
    }
    // None: the control before the group, going back from its first element.
    const auto first = static_cast<std::size_t>(
        std::find_if(order.cbegin(), order.cend(), inGroup) - order.cbegin());
    for (std::size_t step = 1; step < count; ++step) {
        const Control *previous = order[(first + count - step) % count];
        if (!inGroup(previous) && takesKeyboardFocus(*previous))
            return previous->widget();
    }
    return nullptr;
}

} // namespace formrt
