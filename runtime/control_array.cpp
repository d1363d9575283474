// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/control_array.h"

#include "runtime/form.h"
#include "runtime/runtime_error.h"

#include <algorithm>
#include <iterator>

namespace formrt {

namespace {

    // Keeps a control array's elements in a vector indexed by distance from m_first, and raises
    // their errors and events. A place may hold a loaded control, one that Unload set aside, or
    // neither; only a loaded one counts as existing. Load checks with requireFree, asks
    // takeSetAside for a control to reuse, then passes the result to insert, which stretches the
    // vector through placeOf.
    RuntimeError noSuchElement(const QString &array, qint16 index)
    {
        return RuntimeError(RuntimeError::Kind::NoSuchElement,
            QStringLiteral("%1(%2) does not exist").arg(array).arg(index));
    }

} // namespace

ControlArrayBase::ControlArrayBase(Form &form, const QString &name) : m_form(form), m_name(name) { }

ControlArrayBase::~ControlArrayBase() = default;

void ControlArrayBase::throwNoSuchElement(qint16 index) const
{
    throw noSuchElement(m_name, index);
}

void ControlArrayBase::requireFree(qint16 index) const
{
    if (exists(index)) {
        throw RuntimeError(RuntimeError::Kind::ElementExists,
            QStringLiteral("%1(%2) is already loaded").arg(m_name).arg(index));
    }
}

// Grows the vector at either end until it covers the index. The reference holds only until the
// vector next changes size.
ControlArrayBase::Element &ControlArrayBase::placeOf(qint16 index)
{
    if (m_elements.empty()) {
        m_first = index;
    } else if (index < m_first) {
        // With m_first at 5 and index 3, two empty places go in front, and old index 5 moves to
        // place 2.
        std::vector<Element> grown(static_cast<std::size_t>(m_first - index));
        std::move(m_elements.begin(), m_elements.end(), std::back_inserter(grown));
        m_elements = std::move(grown);
        m_first = index;
    }
    const auto place = static_cast<std::size_t>(index - m_first);
    if (place >= m_elements.size())
        m_elements.resize(place + 1);
    return m_elements[place];
}

// Needs requireFree first: on an occupied place the old control would be replaced, yet counted
// again.
void ControlArrayBase::insert(qint16 index, std::unique_ptr<Control> control, bool designed)
{
    Element &place = placeOf(index);
    place.control = std::move(control);
    place.designed = designed;
    ++m_count;
}

void ControlArrayBase::Unload(qint16 index)
{
    if (!slotOf(index))
        throw noSuchElement(m_name, index);
    Element &found = m_elements[static_cast<std::size_t>(index - m_first)];
    if (found.designed) {
        throw RuntimeError(RuntimeError::Kind::DesignedElement,
            QStringLiteral("%1(%2) belongs to the window's design and cannot be "
                           "unloaded")
                .arg(m_name)
                .arg(index));
    }
    // Take the element out of the array before destroying it, so that nothing can reach it
    // half-destroyed. One that can be set aside is kept for the next Load at its index.
    std::unique_ptr<Control> control = std::move(found.control);
    --m_count;
    if (control->canBeSetAside()) {
        control->setAside();
        found.setAside = std::move(control);
        // The place stays, even at an end, because it still holds the set-aside control.
        return;
    }
    // No empty places are kept at the ends.
    const auto empty = [](const Element &place) { return !place.control && !place.setAside; };
    // The local pointer destroys the unloaded control on return, after the trimming is done and
    // m_first is right.
    while (!m_elements.empty() && empty(m_elements.back()))
        m_elements.pop_back();
    std::size_t leading = 0;
    while (leading < m_elements.size() && empty(m_elements[leading]))
        ++leading;
    m_elements.erase(m_elements.begin(), m_elements.begin() + static_cast<std::ptrdiff_t>(leading));
    // If 0 and 1 are empty and 2 is loaded, m_first rises from 0 to 2. If nothing is left, placeOf
    // sets it afresh.
    m_first += static_cast<int>(leading);
}

std::unique_ptr<Control> ControlArrayBase::takeSetAside(qint16 index)
{
    // An index below m_first wraps to a huge value here; the next test rejects it.
    const auto place = static_cast<std::size_t>(index - m_first);
    if (index < m_first || place >= m_elements.size())
        return nullptr;
    return std::move(m_elements[place].setAside);
}

void ControlArrayBase::raiseClick(qint16 index)
{
    if (!m_click)
        return;
    m_form.dispatch(m_name + QStringLiteral("_Click"), [this, index] { m_click(index); });
}

void ControlArrayBase::raiseDragDrop(qint16 index, Control &source, Twips x, Twips y)
{
    if (!m_dragDrop)
        return;
    m_form.dispatch(m_name + QStringLiteral("_DragDrop"),
        [this, index, &source, x, y] { m_dragDrop(index, source, x, y); });
}

} // namespace formrt
