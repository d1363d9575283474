// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_DRAG_H
#define MOZARO_DRAG_H

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QMouseEvent;
class QWidget;

namespace formrt {

// What a drag asks of the window it runs in: which widgets a press picks up, and what a drop
// means there. The drag itself knows only widgets and the pointer.
class DragSite
{
public:
    virtual ~DragSite() = default;
    // Whether a left press on the widget picks it up.
    virtual bool canDrag(const QWidget &widget) const = 0;
    // The left button was let go with source dragged to a point of the window, in pixels. The
    // drag is already over when this runs, so whatever it does, no drag is left behind.
    virtual void drop(QWidget &source, QPoint point) = 0;
};

// The automatic drag of a control. Pressing the left button on a widget that the site lets be
// dragged starts it: an outline of the widget's size follows the mouse, offset by where the
// widget was pressed, while the widget itself stays in place. Releasing the button on it drops
// it at the pointer. The drag lives inside the window, on its mouse events.
class Drag : public QObject
{
public:
    Drag(QWidget *window, std::unique_ptr<DragSite> site);
    ~Drag() override;

    // Lets the drag see the mouse events of a control's widget.
    void watch(QWidget *widget);

    bool active() const { return m_source != nullptr; }
    const QWidget *outline() const;

    // Ends the drag in progress, if any, without a drop.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool start(QWidget *widget, const QMouseEvent &event);
    void follow(const QMouseEvent &event);
    void drop(const QMouseEvent &event);
    void end();
    QPoint windowPosition(const QWidget *widget, const QMouseEvent &event) const;

    QWidget *m_window;
    std::unique_ptr<DragSite> m_site;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_outline;
    QPoint m_pressOffset;
};

} // namespace formrt

#endif
