// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/control.h"

#include "runtime/accessibility.h"
#include "runtime/form.h"

#include <QPalette>
#include <QWidget>

namespace formrt {

// Each channel is masked out of its own byte, and the top byte is ignored: 0x00FF8040 gives red
// 0x40, green 0x80 and blue 0xFF.
QColor ColorValue(quint32 value)
{
    return QColor(value & 0xFFU, (value >> 8U) & 0xFFU, (value >> 16U) & 0xFFU);
}

Control::Control(Form &form, QWidget *widget, const ControlName &name)
    : m_form(form), m_widget(widget), m_name(name.name), m_array(name.array), m_index(name.index)
{
    m_form.registerControl(this);
}

Control::Control(Form &form, QWidget *standIn, const ControlName &name, StandIn)
    : Control(form, standIn, name)
{
    m_standIn = true;
    m_widget->hide();
}

void Control::makeOwnWidget()
{
    if (!m_standIn)
        return;
    // The old widget is kept aside because the steps below reach the new one through m_widget.
    QWidget *standIn = m_widget;
    m_widget = makeWidget();
    m_standIn = false;
    placeWidget();
    showToolTip();
    // Only a name that was set is carried over, so an unset one does not put an empty name on the
    // new widget.
    if (m_accessibleNameSet)
        setAccessibleNamePattern(m_widget, m_accessibleName);
    if (standIn->autoFillBackground())
        SetBackColor(standIn->palette().color(standIn->backgroundRole()));
    m_form.replaceWidget(this, standIn);
    m_widget->setVisible(m_visible);
}

Control::~Control()
{
    // A control that was set aside has left the registry already.
    if (m_registered)
        m_form.unregisterControl(this);
    if (m_held)
        m_form.forgetHeld(this);
    m_widget->hide();
    m_form.disposeWidget(m_widget);
}

void Control::setAside()
{
    // m_held must be set before SetVisible(false) below, which leaves a held widget on the screen
    // and hides one that is not held at once.
    if (!m_held && m_form.holdsWidgets() && m_widget->isVisible() && !m_widget->hasFocus()) {
        m_held = true;
        m_form.holdWidget(this);
    }
    SetVisible(false);
    discardContents();
    m_form.unregisterControl(this);
    m_registered = false;
}

void Control::settle()
{
    // A widget that goes is hidden where it stands, and one that stays is shown in its place.
    m_held = false;
    // Hiding comes before the move and showing after it, so the widget is never seen travelling.
    // m_held is cleared first because placeWidget() does nothing while it is set.
    if (!m_visible)
        m_widget->hide();
    placeWidget();
    showToolTip();
    if (m_visible && !m_widget->isVisible())
        m_widget->show();
}

void Control::rejoin()
{
    // m_held stays as it is: an element loaded again within the same handler keeps its widget
    // untouched until settle().
    m_form.registerControl(this, Form::Watched::Already);
    m_registered = true;
}

void Control::SetLeft(Twips left)
{
    m_left = left;
    placeWidget();
}

void Control::SetTop(Twips top)
{
    m_top = top;
    placeWidget();
}

void Control::SetWidth(Twips width)
{
    m_width = width;
    placeWidget();
    sizeChanged();
}

void Control::SetHeight(Twips height)
{
    m_height = height;
    placeWidget();
    sizeChanged();
}

void Control::Move(Twips left, Twips top, Twips width, Twips height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    placeWidget();
    // Sizes are not compared, so this runs even when only the position changed.
    sizeChanged();
}

void Control::placeWidget()
{
    // The new twips are already stored; settle() applies them later.
    if (m_held)
        return;
    // A negative size is kept as written but shows as an empty widget.
    m_widget->setGeometry(toPixels(m_left), toPixels(m_top), std::max(0, toPixels(m_width)),
        std::max(0, toPixels(m_height)));
}

void Control::SetVisible(bool visible)
{
    // Stored first, because makeOwnWidget() shows the new widget according to it.
    m_visible = visible;
    if (visible)
        makeOwnWidget();
    if (!m_held && !m_standIn)
        m_widget->setVisible(visible);
}

void Control::SetToolTipText(const QString &text)
{
    m_toolTip = text;
    if (!m_held)
        showToolTip();
}

void Control::showToolTip()
{
    // The widget tells of a new tooltip, and a screen reader of a new name, only when it is new.
    if (m_widget->toolTip() != m_toolTip)
        m_widget->setToolTip(m_toolTip);
}

void Control::SetAccessibleName(const QString &name)
{
    // The flag lets a first call with an empty name through, which would otherwise equal the
    // initial value.
    if (m_accessibleName == name && m_accessibleNameSet)
        return;
    m_accessibleName = name;
    m_accessibleNameSet = true;
    setAccessibleNamePattern(m_widget, name);
}

QRect Control::contentsArea() const
{
    return m_widget->contentsRect();
}

QPalette::ColorRole Control::backColorRole() const
{
    return m_widget->backgroundRole();
}

QColor Control::BackColor() const
{
    return m_widget->palette().color(backColorRole());
}

void Control::SetBackColor(const QColor &color)
{
    QPalette palette = m_widget->palette();
    palette.setColor(backColorRole(), color);
    m_widget->setPalette(palette);
    // The flag also marks that a colour was set; makeOwnWidget() and copySettingsFrom() read it as
    // that.
    m_widget->setAutoFillBackground(true);
}

void Control::SetTabIndex(qint16 tabIndex)
{
    m_tabIndex = tabIndex;
    m_form.tabOrderChanged();
}

QString Control::codeName() const
{
    return m_array ? QStringLiteral("%1(%2)").arg(m_name).arg(m_index) : m_name;
}

void Control::copySettingsFrom(const Control &model)
{
    Move(model.m_left, model.m_top, model.m_width, model.m_height);
    m_tag = model.m_tag;
    m_dragAutomatic = model.m_dragAutomatic;
    SetToolTipText(model.ToolTipText());
    SetAccessibleName(model.AccessibleName());
    if (model.m_widget->autoFillBackground()) {
        // Without a colour on the model, one left from this element's earlier use is dropped, so a
        // reloaded element matches a new one.
        SetBackColor(model.BackColor());
    } else if (m_widget->autoFillBackground()) {
        m_widget->setPalette(QPalette());
        m_widget->setAutoFillBackground(false);
    }
    m_tabIndex = model.m_tabIndex;
    m_form.tabOrderChanged();
}

} // namespace formrt
