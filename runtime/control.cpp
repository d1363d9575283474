// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/control.h"

#include "runtime/accessibility.h"
#include "runtime/control_host.h"

#include <QPalette>
#include <QWidget>

namespace formrt {

QColor ColorValue(quint32 value)
{
    return QColor(value & 0xFFU, (value >> 8U) & 0xFFU, (value >> 16U) & 0xFFU);
}

Control::Control(ControlHost &host, QWidget *widget, const ControlName &name)
    : m_host(host), m_widget(widget), m_name(name.name), m_array(name.array), m_index(name.index)
{
    // A control made on a window already on the screen starts hidden; one made before is
    // shown with the window.
    m_visible = !(m_widget->parentWidget() && m_widget->parentWidget()->isVisible());
    m_host.registerControl(this);
}

Control::~Control()
{
    if (m_registered)
        m_host.unregisterControl(this);
    m_widget->hide();
    m_host.disposeWidget(m_widget);
}

void Control::setAside()
{
    SetVisible(false);
    discardContents();
    m_host.unregisterControl(this);
    m_registered = false;
}

void Control::rejoin()
{
    m_host.registerControl(this);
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
    sizeChanged();
}

void Control::placeWidget()
{
    // A negative size is kept as written but shows as an empty widget.
    m_widget->setGeometry(toPixels(m_left), toPixels(m_top), std::max(0, toPixels(m_width)),
        std::max(0, toPixels(m_height)));
}

void Control::SetVisible(bool visible)
{
    m_visible = visible;
    m_widget->setVisible(visible);
}

QString Control::ToolTipText() const
{
    return m_widget->toolTip();
}

void Control::SetToolTipText(const QString &text)
{
    m_widget->setToolTip(text);
}

QString Control::AccessibleName() const
{
    return accessibleNamePattern(m_widget);
}

void Control::SetAccessibleName(const QString &name)
{
    setAccessibleNamePattern(m_widget, name);
}

QColor Control::BackColor() const
{
    return m_widget->palette().color(m_widget->backgroundRole());
}

void Control::SetBackColor(const QColor &color)
{
    QPalette palette = m_widget->palette();
    palette.setColor(m_widget->backgroundRole(), color);
    m_widget->setPalette(palette);
    m_widget->setAutoFillBackground(true);
}

void Control::SetTabIndex(qint16 tabIndex)
{
    m_tabIndex = tabIndex;
    m_host.tabOrderChanged();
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
        SetBackColor(model.BackColor());
    } else if (m_widget->autoFillBackground()) {
        m_widget->setPalette(QPalette());
        m_widget->setAutoFillBackground(false);
    }
    m_tabIndex = model.m_tabIndex;
    m_host.tabOrderChanged();
}

} // namespace formrt
