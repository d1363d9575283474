// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_DRAG_H
#define MOZARO_DRAG_H

#include <QObject>
#include <QPoint>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace formrt {

class ControlHost;

// The automatic drag of a control. Pressing the left button on a visible control whose drag is
// automatic starts it: an outline of the control's size follows the mouse, offset by where the
// control was pressed, while the control itself stays in place. Releasing the button ends it:
// over a control of an array with a DragDrop handler, that event is raised with the control's
// index, the dragged control and the point in twips inside the target; anywhere else nothing
// happens. The drag lives inside the form's window, on its mouse events.
class Drag : public QObject
{
public:
    explicit Drag(ControlHost &host);
    ~Drag() override;

    // Lets the drag see the mouse events of a control's widget.
    void watch(QWidget *widget);

    bool active() const { return m_source != nullptr; }
    const QWidget *outline() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool start(QWidget *widget, const QMouseEvent &event);
    void follow(const QMouseEvent &event);
    void finish(const QMouseEvent &event);
    void cancel();
    QPoint windowPosition(const QWidget *widget, const QMouseEvent &event) const;

    ControlHost &m_host;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_outline;
    QPoint m_pressOffset;
};

} // namespace formrt

#endif
