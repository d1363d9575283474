// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_DRAG_H
#define MOZARO_DRAG_H

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace formrt {

class Control;
class Form;
struct AccessibleAction;

// What the drag tells a screen reader, in the program's language. In the sentences, %1 stands
// for the dragged control's tooltip and %2 for the target's. An empty text is not said.
struct DragTexts
{
    // The names of the actions that pick a control up and that drop the carried one on a
    // target.
    QString pickUpAction;
    QString dropAction;
    // Said when a control is picked up, when its drag ends on nothing that takes drops, and
    // after a drop that changed what the target shows or that changed nothing.
    QString pickedUp;
    QString putBack;
    QString accepted;
    QString refused;
};

// The automatic drag of a form's controls and what a drop means on the form, from the mouse
// and from the keyboard alike; a screen reader hears each moment of it (DragTexts), and finds
// the actions of picking up and dropping on the controls that the runtime paints itself.
class Drag : public QObject
{
public:
    explicit Drag(Form &form);
    ~Drag() override;

    // Lets a press or a key on the control's widget start a drag.
    void watch(const Control &control);
    void setTexts(const DragTexts &texts) { m_texts = texts; }

    bool active() const;

    // Ends the drag in progress, if any, without a drop.
    void cancel();

protected:
    // The presses and keys of the watched widgets and the window, which start a drag, and the
    // keys while one lasts. The keys reach the drag where they reach the focused widget: after
    // a screen reader has had them, so that its own commands work during a drag as at any other
    // time, and the drag acts only on the keys it leaves.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Tracker;

    // What a screen reader may have a widget of the form do: pick it up, or drop on it.
    QList<AccessibleAction> actionsOf(QWidget *widget);
    // The control of one of the form's widgets that a drag may pick up now, or null.
    Control *draggable(QObject *widget) const;
    // The element that the outline first covers when the keyboard picks up source, or null
    // when the keyboard cannot drag it anywhere.
    Control *firstDropTarget(const Control &source) const;
    // Where the focus goes once a keyboard drag of source is over; null leaves it where it is.
    Control *focusAfterDrag(const Control &source) const;

    // Pressing the left button on a visible control whose drag is automatic starts it: an
    // outline of the control's size follows the pointer, offset by where the control was
    // pressed, while the control itself stays in place.
    bool start(Control &source, const QMouseEvent &event);
    // Space or Return on a focused control that drags by itself picks it up from the keyboard.
    // The keyboard drops onto the shown elements of the arrays that have a DragDrop handler:
    // the outline first covers the one nearest to the dragged control in its row, so that a
    // control standing left of a grid of targets starts at the grid's left edge and one
    // standing right of it at its right edge. The keyboard's outline shows the carried
    // control's picture inside a frame in the highlight colour, and the keyboard's focus
    // travels with it, so that the player and a screen reader know what is carried and where.
    bool startFromKeyboard(Control &source);
    // Carries source from the keyboard with the outline over target.
    void carry(Control &source, Control &target);
    void showOutline(const QRect &geometry);
    // Where an outline of a size stands, in the window, when it covers a target: centred on it.
    QPoint outlineOver(const Control &target, QSize size) const;
    // Moves the keyboard's outline, and the focus, over a target.
    void cover(Control &target);
    // Every event of the application but the keys while the drag lasts, on the pointer's
    // events as the window system hands them to the windows, so that the drag always ends:
    // another press, a move with the left button up, a release in another window, a popup, the
    // window losing the focus or hidden or minimised, the dragged control hidden, unloaded or
    // set aside, a handler starting, and Escape each cancel it. A cancelled drag drops nothing
    // and takes its outline away. True when the drag takes the event.
    bool track(QObject *receiver, QEvent *event);
    // A key while the drag lasts. Escape cancels any drag. While the keyboard carries a
    // control, the arrow keys move the outline through the covered target's array as they move
    // the focus, Space or Return drops the control on the covered element at its centre, and
    // Tab cancels; other keys do nothing, a held key's repeats neither pick up nor drop, and
    // while a screen reader listens the keypad's keys, its review keys, are not the drag's.
    bool trackKey(const QKeyEvent &event);
    void trackMouse(bool inWindow, const QMouseEvent &event);
    // The left button was let go at a point of the window, in pixels: the control is dropped on
    // the topmost control under the pointer, whichever widget the release is delivered to; when
    // that is an element of a control array, the array raises its DragDrop with the element's
    // index, the dragged control and the point in twips inside the element. A drop anywhere
    // else does nothing.
    void dropAt(QPoint point);
    // What a drop did: whether it changed what the target shows, and the sentence that tells
    // so; no sentence when nothing took the drop.
    struct Dropped
    {
        bool changed = false;
        QString sentence;
    };
    // Raises the DragDrop of the target's array, once the drag is over, with a point inside the
    // target in pixels.
    Dropped drop(QWidget *source, Control &target, QPoint inside);
    // The drop from the keyboard on the target the outline covers. A drop that changes nothing
    // the target shows leaves the control carried over the same target, to be taken on to the
    // next.
    void dropFromKeyboard(Control &target);
    // Once a keyboard drag is over the focus goes back to the dragged control, or when that has
    // gone, to the next element of its array in the tab order, or when none is left, to the
    // control before the array in the tab order, where Shift+Tab would leave it.
    void giveFocusBack(QWidget *source);
    // One of the texts with the dragged control's and the target's tooltips in it.
    static QString sentence(
        const QString &text, const QString &dragged, const QString &target = QString());
    // Has a screen reader say a sentence, when one listens.
    void say(const QString &text) const;
    // Tells a screen reader that the dragged control stays where it was, when it is still there.
    void sayPutBack(QWidget *source) const;
    // Ends the drag, telling nobody.
    void end();

    Form &m_form;
    DragTexts m_texts;
    std::unique_ptr<Tracker> m_tracker;
    // The dragged control's widget, and the widget of the element that the keyboard's outline
    // covers. A control is looked up again from its widget when it is dropped: one that has
    // left the form meanwhile is found no more.
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_outline;
    QPoint m_pressOffset;
    bool m_fromKeyboard = false;
};

} // namespace formrt

#endif
