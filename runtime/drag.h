// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_DRAG_H
#define MOZARO_DRAG_H

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QKeyEvent;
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

    // For the drag from the keyboard, which moves from one drop target to the next. The widget
    // that the outline first covers when the keyboard picks up source, or null when the
    // keyboard cannot drag it anywhere; by default the keyboard drags nothing.
    virtual QWidget *firstDropTarget(const QWidget &source) const;
    // The drop target that an arrow key moves the outline to from the one it covers, or null
    // when it stays.
    virtual QWidget *dropTargetToward(const QWidget &target, int key) const;
    // The widget that takes the focus back once a keyboard drag of source is over, source
    // itself or another when source can no longer take it; null leaves the focus where it is.
    virtual QWidget *focusAfterDrag(const QWidget &source) const;
};

// The automatic drag of a control. Pressing the left button on a widget that the site lets be
// dragged starts it: an outline of the widget's size follows the pointer, offset by where the
// widget was pressed, while the widget itself stays in place. Letting the left button go over
// the window drops the widget at the pointer, whichever widget the release is delivered to. The
// drag lives inside the window, on the pointer's events as the window system hands them to the
// windows, and while it lasts it sees every event of the application, so that it always ends:
// another press, a move with the left button up, a release in another window, a popup, the
// window losing the focus or hidden or minimised, the dragged widget hidden or destroyed, and
// Escape each cancel it. A cancelled drag drops nothing and takes its outline away.
//
// The keyboard drives the same drag. Space or Return on a focused widget that the site lets be
// dragged picks it up, with the outline over the site's first drop target for it; the arrow
// keys move the outline from one drop target to the next, Space or Return drops the widget at
// the centre of the target under the outline, and Escape or Tab cancels. The keyboard's focus
// travels with the outline, so that the player and a screen reader know where it lies, and
// goes back where the site says once the drag is over. Keys other than these do nothing while
// it lasts, and a press of any mouse button cancels it before it goes on to its widget.
class Drag : public QObject
{
public:
    Drag(QWidget *window, std::unique_ptr<DragSite> site);
    ~Drag() override;

    // Lets a press on the widget start a drag.
    void watch(QWidget *widget);

    bool active() const { return m_source != nullptr; }
    // Whether the drag in progress is the keyboard's.
    bool fromKeyboard() const { return active() && m_fromKeyboard; }
    const QWidget *outline() const;

    // Ends the drag in progress, if any, without a drop.
    void cancel();

protected:
    // The presses and keys of the watched widgets, which start a drag.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Tracker;

    bool start(QWidget *widget, const QMouseEvent &event);
    bool startFromKeyboard(QWidget *widget);
    bool trackKey(const QKeyEvent &event);
    void coverTarget(QWidget *target);
    void giveFocusBack(QWidget *source);
    // Every event of the application while the drag lasts; true when the drag takes it.
    bool track(QObject *receiver, QEvent *event);
    void trackMouse(bool inWindow, const QMouseEvent &event);
    void follow(QPoint point);
    void drop(QPoint point);
    // Ends the drag; true when it was the keyboard's.
    bool end();

    QWidget *m_window;
    std::unique_ptr<DragSite> m_site;
    std::unique_ptr<Tracker> m_tracker;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_outline;
    QPointer<QWidget> m_target;
    QPoint m_pressOffset;
    bool m_fromKeyboard = false;
    QMetaObject::Connection m_sourceDestroyed;
};

} // namespace formrt

#endif
