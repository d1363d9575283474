// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/list_box.h"

#include "runtime/accessibility.h"
#include "runtime/form.h"
#include "runtime/runtime_error.h"

#include <QListWidget>

#include <limits>

namespace formrt {

// The view of a list box, which brings its items up to date when it is shown.
class ListBoxWidget : public QListWidget
{
public:
    explicit ListBoxWidget(QWidget *parent) : QListWidget(parent) { }
    void setBox(ListBox *box) { m_box = box; }

protected:
    void showEvent(QShowEvent *event) override
    {
        if (m_box->m_viewBehind)
            m_box->refreshView();
        QListWidget::showEvent(event);
    }

private:
    ListBox *m_box = nullptr;
};

namespace {

    // What stands in for a list box's view until the box is first shown: a screen reader finds
    // the hidden list there, with its name and no items, as in a hidden view.
    QWidget *standInList(QWidget *window)
    {
        auto *standIn = new QWidget(window);
        standIn->setFocusPolicy(Qt::StrongFocus);
        standIn->setBackgroundRole(QPalette::Base);
        setAccessibleRole(standIn, QAccessible::List);
        return standIn;
    }

} // namespace

ListBox::ListBox(Form &form, const ControlName &name)
    : Control(form, standInList(form.window()), name, StandIn {})
{
}

QWidget *ListBox::makeWidget()
{
    auto *view = new ListBoxWidget(form().window());
    view->setBox(this);
    view->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_viewBehind = true;
    return view;
}

QListWidget *ListBox::view() const
{
    return static_cast<QListWidget *>(widget());
}

bool ListBox::viewShown() const
{
    return widget()->isVisible();
}

void ListBox::refreshView()
{
    view()->clear();
    view()->addItems(m_items);
    m_viewBehind = false;
}

void ListBox::requirePosition(qint16 index) const
{
    if (index < 0 || index >= m_items.size()) {
        throw RuntimeError(RuntimeError::Kind::InvalidArgument,
            QStringLiteral("%1 has no item at position %2").arg(codeName()).arg(index));
    }
}

void ListBox::AddItem(const QString &item)
{
    if (m_items.size() >= std::numeric_limits<qint16>::max()) {
        throw RuntimeError(RuntimeError::Kind::Overflow,
            QStringLiteral("%1 cannot hold more items").arg(codeName()));
    }
    m_items.append(item);
    if (viewShown())
        view()->addItem(item);
    else
        m_viewBehind = true;
}

void ListBox::Clear()
{
    m_items.clear();
    if (viewShown())
        view()->clear();
    else
        m_viewBehind = true;
}

QString ListBox::List(qint16 index) const
{
    requirePosition(index);
    return m_items.at(index);
}

qint16 ListBox::ListCount() const
{
    return static_cast<qint16>(m_items.size());
}

void ListBox::RemoveItem(qint16 index)
{
    requirePosition(index);
    m_items.removeAt(index);
    if (viewShown())
        delete view()->takeItem(index);
    else
        m_viewBehind = true;
}

} // namespace formrt
