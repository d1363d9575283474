// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_LIST_BOX_H
#define MOZARO_LIST_BOX_H

#include "control.h"

class QListWidget;

namespace formrt {

// A list box: texts in the order they were added, positions counted from 0. Removing an item
// closes the gap. A position outside the list raises a runtime error.
class ListBox : public Control
{
public:
    explicit ListBox(Form &form, const QString &name = QString());

    void AddItem(const QString &item);
    void Clear();
    QString List(qint16 index) const;
    qint16 ListCount() const;
    void RemoveItem(qint16 index);

private:
    QListWidget *list() const;
    void requirePosition(qint16 index) const;
};

} // namespace formrt

#endif
