// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_CONTROL_H
#define MOZARO_CONTROL_H

#include "runtime/twips.h"

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace formrt {

class ControlArrayBase;
class Form;

// The colour of a 32-bit colour value, red in the lowest byte, green in the second and blue in
// the third.
QColor ColorValue(quint32 value);

// Who a control is: the name the form's code gives it, and for an element of a control array,
// the array and the element's index.
struct ControlName
{
    QString name;
    ControlArrayBase *array = nullptr;
    qint16 index = -1;
};

// A control on the form: one widget with the properties the form's code reads and writes. Its
// position and size are kept in twips exactly as written; the widget's geometry in logical
// pixels is derived from them. Visible is the control's own setting, not whether it is on the
// screen at the moment (a visible control of a form not yet shown stays Visible). A control
// starts Visible, and whoever makes it sets it as it should be: the window's design as it is
// designed, a control array's Load hidden.
class Control
{
public:
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    Twips Left() const { return m_left; }
    Twips Top() const { return m_top; }
    Twips Width() const { return m_width; }
    Twips Height() const { return m_height; }
    void SetLeft(Twips left);
    void SetTop(Twips top);
    void SetWidth(Twips width);
    void SetHeight(Twips height);
    void Move(Twips left, Twips top, Twips width, Twips height);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    QString Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }

    QString ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString &text);

    // The name that a screen reader calls the control by. A %1 in it stands for the control's
    // ToolTipText, and the name follows the tooltip from then on.
    QString AccessibleName() const { return m_accessibleName; }
    void SetAccessibleName(const QString &name);

    // The colour of the control's background: its widget's palette colour of the role that the
    // kind paints its background with.
    QColor BackColor() const;
    void SetBackColor(const QColor &color);

    qint16 TabIndex() const { return m_tabIndex; }
    void SetTabIndex(qint16 tabIndex);

    // Automatic drag: pressing the mouse on the visible control and moving it drags it.
    bool DragAutomatic() const { return m_dragAutomatic; }
    void SetDragAutomatic(bool automatic) { m_dragAutomatic = automatic; }

    // The control as the form's code writes it: "Picture2(3)", or "Picture1".
    QString codeName() const;
    // The index of an element of a control array; -1 for a control that is not in an array.
    qint16 Index() const { return m_index; }
    ControlArrayBase *array() const { return m_array; }

    Form &form() const { return m_form; }
    // The control's widget; for a kind that starts with a stand-in (see StandIn), the stand-in
    // until the control is first shown.
    QWidget *widget() const { return m_widget; }

    // Takes the settings of a model element for an element just loaded: position, size, colours,
    // tag, tooltip, accessible name, tab place and drag setting. The new element stays hidden and
    // unpainted.
    virtual void copySettingsFrom(const Control &model);

    // A value that changes whenever what the control shows of its own changes, such as what is
    // painted in a picture box; a drop on the control is told apart by it as one that changed
    // something or nothing. Controls that show nothing of their own give 0.
    virtual qint64 contentsKey() const { return 0; }

    // The form's hints were shown or hidden (Form::setHintsShown).
    virtual void hintsChanged() { }

    // Whether keys typed into the control are its own, as a text box's are: the window's key
    // actions leave them alone.
    virtual bool takesTyping() const { return false; }

    // Where the widget shows the control's contents, in its own coordinates, inside whatever
    // frame it draws: what a drag carries of it.
    virtual QRect contentsArea() const;

    // An array may keep an unloaded element to load it again later, rather than destroying its
    // widget and making a new one. Such a control can be set aside: hidden, out of the window's
    // registry and its tab order, its contents discarded, so that once it rejoins and copies a
    // model's settings it is what a new element would be. Controls that cannot promise that
    // say so, and are destroyed when unloaded.
    //
    // Set aside while a handler runs, the control's widget stands on the screen as it stood
    // until the outermost handler ends (see Form::dispatch), untouched by the control's new
    // place, visibility and tooltip; then it takes them. So an element that the same handler
    // unloads, loads again at its index and shows where it stood is never hidden or moved, and
    // repainted only where its pixels change; one not shown again is hidden then. Only the
    // widget waits: the control is out of the registry and the tab order at once, and its
    // properties read as they are written. A widget that has the focus is hidden at once, as an
    // element that leaves the form takes the focus along.
    virtual bool canBeSetAside() const { return false; }
    void setAside();
    void rejoin();

protected:
    // Discards what the control holds beyond its settings, as it is set aside.
    virtual void discardContents() { }

    // The widget is a child of the form's window; the control owns it from now on.
    Control(Form &form, QWidget *widget, const ControlName &name);

    // A kind whose widget costs much to make and shows nothing off the screen starts with a
    // stand-in instead: a light hidden widget of the window that carries the control's settings
    // (place, tooltip, accessible name, colour, tab place) and tells a screen reader what the
    // hidden control is and holds. The kind makes its own widget in makeWidget() when the
    // control is first shown, and until then keeps its state without reaching for it
    // (hasOwnWidget()). The stand-in takes the focus as the kind's widget does, and names the
    // palette role that the kind's widget fills its background with.
    struct StandIn
    {
    };
    Control(Form &form, QWidget *standIn, const ControlName &name, StandIn);
    virtual QWidget *makeWidget() { return nullptr; }
    bool hasOwnWidget() const { return !m_standIn; }

    // Called after the size in twips has changed and the widget has been resized.
    virtual void sizeChanged() { }

    // The palette role of the background: by default the widget's own background role.
    virtual QPalette::ColorRole backColorRole() const;

private:
    friend class Form;
    void placeWidget();
    // Puts the kind's own widget in the stand-in's place, with the control's settings.
    void makeOwnWidget();
    // Gives a held widget the control's place, tooltip and visibility, once the handler is over.
    void settle();
    void showToolTip();

    Form &m_form;
    QWidget *m_widget;
    QString m_name;
    ControlArrayBase *m_array;
    qint16 m_index;
    Twips m_left = 0;
    Twips m_top = 0;
    Twips m_width = 0;
    Twips m_height = 0;
    bool m_visible = true;
    bool m_registered = true;
    // The widget stands as it stood when the control was set aside, until the form settles it.
    bool m_held = false;
    bool m_standIn = false;
    bool m_dragAutomatic = false;
    qint16 m_tabIndex = 0;
    QString m_tag;
    QString m_toolTip;
    QString m_accessibleName;
    bool m_accessibleNameSet = false;
};

} // namespace formrt

#endif
