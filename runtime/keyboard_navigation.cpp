// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/keyboard_navigation.h"

#include "runtime/control.h"
#include "runtime/form.h"

#include <QWidget>

#include <cmath>
#include <tuple>

namespace formrt {

namespace {

    struct Span
    {
        double low;
        double high;
        double centre() const { return (low + high) / 2; }
        bool overlaps(const Span &other) const { return low < other.high && other.low < high; }
    };

    // The span that a control covers from left to right, or from top to bottom.
    Span extent(const Control &control, bool horizontal)
    {
        return horizontal ? Span { control.Left(), control.Left() + control.Width() }
                          : Span { control.Top(), control.Top() + control.Height() };
    }

} // namespace

bool isArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool takesKeyboardFocus(const Control &control)
{
    const QWidget *widget = control.widget();
    return control.Visible() && widget->isVisible() && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus);
}

Control *elementToward(
    const Control &control, int key, const std::function<bool(const Control &)> &accept)
{
    if (!control.array())
        return nullptr;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    if (!horizontal && key != Qt::Key_Up && key != Qt::Key_Down)
        return nullptr;
    const double sign = key == Qt::Key_Right || key == Qt::Key_Down ? 1 : -1;
    const Span ownAlong = extent(control, horizontal);
    const Span ownAcross = extent(control, !horizontal);

    // Candidates compare by whether they are in line, then by distance, then by how far they
    // stand aside.
    Control *best = nullptr;
    std::tuple<bool, double, double> bestRank;
    // The tab order gives every control of the form, so elements that rank the same are taken
    // in the order the player tabs through them.
    for (Control *candidate : control.form().tabOrder()) {
        if (candidate == &control || candidate->array() != control.array() || !accept(*candidate))
            continue;
        const double ahead = sign * (extent(*candidate, horizontal).centre() - ownAlong.centre());
        if (ahead <= 0)
            continue;
        const Span across = extent(*candidate, !horizontal);
        const bool inLine = across.overlaps(ownAcross);
        const double aside = std::abs(across.centre() - ownAcross.centre());
        const std::tuple<bool, double, double> rank { !inLine, inLine ? ahead : ahead + 2 * aside,
            aside };
        if (!best || rank < bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best;
}

} // namespace formrt
