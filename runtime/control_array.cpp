// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/control_array.h"

#include "runtime/form.h"
#include "runtime/runtime_error.h"

namespace formrt {

namespace {

    // Maps 16-bit indices to the controls of an array, and guards loading and unloading with
    // runtime errors. Unload() moves a reusable control into a second map, from which Load() takes
    // it back through takeSetAside() before inserting it again. Click and drop events go to the
    // bound handler by way of the form's dispatch.
    RuntimeError noSuchElement(const QString &array, qint16 index)
    {
        return RuntimeError(RuntimeError::Kind::NoSuchElement,
            QStringLiteral("%1(%2) does not exist").arg(array).arg(index));
    }

} // namespace

ControlArrayBase::ControlArrayBase(Form &form, const QString &name) : m_form(form), m_name(name) { }

ControlArrayBase::~ControlArrayBase() = default;

Control &ControlArrayBase::element(qint16 index) const
{
    const auto found = m_elements.find(index);
    if (found == m_elements.end())
        throw noSuchElement(m_name, index);
    return *found->second.control;
}

// An index whose control is merely set aside counts as free, because only m_elements is consulted.
void ControlArrayBase::requireFree(qint16 index) const
{
    if (exists(index)) {
        throw RuntimeError(RuntimeError::Kind::ElementExists,
            QStringLiteral("%1(%2) is already loaded").arg(m_name).arg(index));
    }
}

void ControlArrayBase::insert(qint16 index, std::unique_ptr<Control> control, bool designed)
{
    // emplace leaves an existing entry alone and the new control would be lost, so callers check
    // with requireFree() first.
    m_elements.emplace(index, Element { std::move(control), designed });
}

void ControlArrayBase::Unload(qint16 index)
{
    const auto found = m_elements.find(index);
    if (found == m_elements.end())
        throw noSuchElement(m_name, index);
    if (found->second.designed) {
        throw RuntimeError(RuntimeError::Kind::DesignedElement,
            QStringLiteral("%1(%2) belongs to the window's design and cannot be "
                           "unloaded")
                .arg(m_name)
                .arg(index));
    }
    // Take the element out of the array before destroying it, so that nothing can reach it
    // half-destroyed. One that can be set aside is kept for the next Load at its index.
    std::unique_ptr<Control> control = std::move(found->second.control);
    m_elements.erase(found);
    // A control that cannot be set aside is destroyed when the local pointer goes out of scope.
    if (control->canBeSetAside()) {
        control->setAside();
        m_setAside[index] = std::move(control);
    }
}

std::unique_ptr<Control> ControlArrayBase::takeSetAside(qint16 index)
{
    const auto found = m_setAside.find(index);
    if (found == m_setAside.end())
        return nullptr;
    // Ownership passes to the caller and the entry is removed, so the same control cannot be
    // handed out twice.
    std::unique_ptr<Control> control = std::move(found->second);
    m_setAside.erase(found);
    return control;
}

void ControlArrayBase::raiseClick(qint16 index)
{
    if (!m_click)
        return;
    // The name is what an error is reported under: an array called Picture2 gives Picture2_Click.
    m_form.dispatch(m_name + QStringLiteral("_Click"), [this, index] { m_click(index); });
}

void ControlArrayBase::raiseDragDrop(qint16 index, Control &source, Twips x, Twips y)
{
    if (!m_dragDrop)
        return;
    // The source is captured by reference, unlike the index and coordinates, so it must still
    // exist when the handler starts.
    m_form.dispatch(m_name + QStringLiteral("_DragDrop"),
        [this, index, &source, x, y] { m_dragDrop(index, source, x, y); });
}

} // namespace formrt
