// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_LIST_BOX_H
#define MOZARO_LIST_BOX_H

#include "runtime/control.h"

#include <QStringList>

class QListWidget;

namespace formrt {

class ListBoxWidget;

// A list box: texts in the order they were added, positions counted from 0. Removing an item
// closes the gap. A position outside the list raises a runtime error. The box shows its items
// while it is on the screen; a hidden box only keeps them, and its view catches up when it is
// shown. A box never shown has no view at all, only a stand-in (see Control::StandIn).
class ListBox : public Control
{
public:
    explicit ListBox(Form &form, const ControlName &name = {});

    void AddItem(const QString &item);
    void Clear();
    QString List(qint16 index) const;
    qint16 ListCount() const;
    void RemoveItem(qint16 index);

protected:
    QWidget *makeWidget() override;

private:
    friend class ListBoxWidget;
    QListWidget *view() const;
    bool viewShown() const;
    void refreshView();
    void requirePosition(qint16 index) const;

    QStringList m_items;
    bool m_viewBehind = false;
};

} // namespace formrt

#endif
