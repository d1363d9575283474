// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_CONTROL_ARRAY_H
#define MOZARO_CONTROL_ARRAY_H

#include "runtime/control.h"
#include "runtime/twips.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace formrt {

class Form;

// The elements of one control array and the handlers bound to its events. Elements are named
// by 16-bit indices. The designed elements exist for the form's whole life; Load adds an element
// and Unload removes it again. Using an element that does not exist, loading one that exists, or
// unloading a designed one raises a runtime error.
class ControlArrayBase
{
public:
    using ClickHandler = std::function<void(qint16 Index)>;
    using DragDropHandler = std::function<void(qint16 Index, Control &Source, Twips X, Twips Y)>;

    ControlArrayBase(Form &form, const QString &name);
    virtual ~ControlArrayBase();
    ControlArrayBase(const ControlArrayBase &) = delete;
    ControlArrayBase &operator=(const ControlArrayBase &) = delete;

    const QString &name() const { return m_name; }
    bool exists(qint16 index) const { return slotOf(index) != nullptr; }
    int count() const { return m_count; }

    // Takes a loaded element out of the array, and with it everything painted in it; its index
    // can be loaded again. What the form's code can observe is that of a destroyed element:
    // a picture box is set aside (hidden, out of the window's registry, its painting and
    // picture discarded) and comes back for the next Load at the same index; the other kinds
    // are destroyed. Inside a handler the set-aside box's widget is hidden only as the handler
    // ends, and not at all when the box is loaded again and shown where it stood.
    void Unload(qint16 index);

    void bindClick(ClickHandler handler) { m_click = std::move(handler); }
    void bindDragDrop(DragDropHandler handler) { m_dragDrop = std::move(handler); }
    // Whether a drop on an element raises an event: the keyboard's drag offers only such
    // elements to drop on.
    bool hasDragDropHandler() const { return static_cast<bool>(m_dragDrop); }

    // Raise the events through the form's dispatch; without a handler they do nothing.
    void raiseClick(qint16 index);
    void raiseDragDrop(qint16 index, Control &source, Twips x, Twips y);

protected:
    Control &element(qint16 index) const
    {
        if (const Element *found = slotOf(index))
            return *found->control;
        throwNoSuchElement(index);
    }
    void requireFree(qint16 index) const;
    void insert(qint16 index, std::unique_ptr<Control> control, bool designed);
    // The element last unloaded at an index, set aside to be loaded there again, or null.
    std::unique_ptr<Control> takeSetAside(qint16 index);
    ControlName elementName(qint16 index) { return { m_name, this, index }; }

    Form &m_form;

private:
    // The place of an index: the element loaded there, and the one last unloaded there and set
    // aside for the next Load.
    struct Element
    {
        std::unique_ptr<Control> control;
        bool designed = false;
        std::unique_ptr<Control> setAside;
    };

    // The element's place at an index, or null where none is loaded.
    const Element *slotOf(qint16 index) const
    {
        const auto place = static_cast<std::size_t>(index - m_first);
        if (index < m_first || place >= m_elements.size() || !m_elements[place].control)
            return nullptr;
        return &m_elements[place];
    }
    [[noreturn]] void throwNoSuchElement(qint16 index) const;
    // The place of an index, made with the places between it and the others.
    Element &placeOf(qint16 index);

    QString m_name;
    // The places by index from m_first on, an empty one for each index between them that holds
    // nothing: arrays are numbered from 0 up, mostly without gaps, and the form's code names an
    // element at every step.
    std::vector<Element> m_elements;
    int m_first = 0;
    int m_count = 0;
    ClickHandler m_click;
    DragDropHandler m_dragDrop;
};

// A control array of one kind of control, indexed as the form's code writes it: Picture2(i).
template <class T> class ControlArray : public ControlArrayBase
{
public:
    using ControlArrayBase::ControlArrayBase;

    T &operator()(qint16 index) const { return static_cast<T &>(element(index)); }

    // Creates an element of the window's design.
    T &design(qint16 index)
    {
        requireFree(index);
        auto control = std::make_unique<T>(m_form, elementName(index));
        T &created = *control;
        insert(index, std::move(control), true);
        return created;
    }

    // Creates a hidden element with element 0's current settings and nothing painted. An
    // element unloaded at the same index before may come back for it, made afresh in all but
    // its widget.
    void Load(qint16 index)
    {
        requireFree(index);
        const T &model = (*this)(0);
        std::unique_ptr<T> control(static_cast<T *>(takeSetAside(index).release()));
        if (control)
            control->rejoin();
        else
            control = std::make_unique<T>(m_form, elementName(index));
        control->copySettingsFrom(model);
        control->SetVisible(false);
        insert(index, std::move(control), false);
    }
};

} // namespace formrt

#endif
