// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "list_box.h"

#include "form.h"
#include "runtime_error.h"

#include <QListWidget>

namespace formrt {

ListBox::ListBox(Form &form, const QString &name)
    : Control(form, new QListWidget(form.window()), name)
{
    list()->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

QListWidget *ListBox::list() const
{
    // The cast holds because the constructor hands Control a QListWidget.
    return static_cast<QListWidget *>(widget());
}

void ListBox::requirePosition(qint16 index) const
{
    // Rejects every index when the list is empty; with 3 items, 0 to 2 pass.
    if (index < 0 || index >= list()->count()) {
        throw RuntimeError(RuntimeError::Kind::InvalidArgument,
            QStringLiteral("%1 has no item at position %2").arg(Name()).arg(index));
    }
}

void ListBox::AddItem(const QString &item)
{
    // Stops at 32767 items, so the last position is 32766 and ListCount() can narrow the count to
    // qint16 without wrapping.
    if (list()->count() >= std::numeric_limits<qint16>::max()) {
        throw RuntimeError(
            RuntimeError::Kind::Overflow, QStringLiteral("%1 cannot hold more items").arg(Name()));
    }
    list()->addItem(item);
}

void ListBox::Clear()
{
    list()->clear();
}

QString ListBox::List(qint16 index) const
{
    // Must come first, as item() returns null for a position outside the list.
    requirePosition(index);
    return list()->item(index)->text();
}

qint16 ListBox::ListCount() const
{
    return static_cast<qint16>(list()->count());
}

void ListBox::RemoveItem(qint16 index)
{
    requirePosition(index);
    // takeItem() only detaches the item and passes ownership to the caller, so without the delete
    // it would leak.
    delete list()->takeItem(index);
}

} // namespace formrt
