// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/drag.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace formrt {

namespace {

    // The outline drawn while a control is dragged: a grey frame three pixels wide, hollow, that
    // the mouse passes through.
    class Outline : public QWidget
    {
    public:
        explicit Outline(QWidget *parent) : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            setObjectName(QStringLiteral("dragOutline"));
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            const QBrush brush(Qt::darkGray, Qt::Dense4Pattern);
            const int w = width();
            const int h = height();
            const int t = std::min({ 3, w, h });
            painter.fillRect(0, 0, w, t, brush);
            painter.fillRect(0, h - t, w, t, brush);
            painter.fillRect(0, t, t, h - 2 * t, brush);
            painter.fillRect(w - t, t, t, h - 2 * t, brush);
        }
    };

} // namespace

Drag::Drag(QWidget *window, std::unique_ptr<DragSite> site)
    : m_window(window), m_site(std::move(site))
{
}

Drag::~Drag()
{
    delete m_outline;
}

void Drag::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

const QWidget *Drag::outline() const
{
    return m_outline;
}

void Drag::cancel()
{
    end();
}

bool Drag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto &mouse = static_cast<QMouseEvent &>(*event);
        if (active())
            return true;
        if (mouse.button() != Qt::LeftButton)
            return false;
        return start(static_cast<QWidget *>(watched), mouse);
    }
    case QEvent::MouseMove:
        if (!active() || watched != m_source)
            return false;
        follow(static_cast<QMouseEvent &>(*event));
        return true;
    case QEvent::MouseButtonRelease: {
        if (!active() || watched != m_source)
            return false;
        auto &mouse = static_cast<QMouseEvent &>(*event);
        if (mouse.button() == Qt::LeftButton)
            drop(mouse);
        return true;
    }
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        if (active() && watched == m_source)
            cancel();
        return false;
    default:
        return false;
    }
}

bool Drag::start(QWidget *widget, const QMouseEvent &event)
{
    if (!m_site->canDrag(*widget))
        return false;
    m_source = widget;
    m_pressOffset = event.position().toPoint();
    if (!m_outline)
        m_outline = new Outline(m_window);
    m_outline->resize(widget->size());
    m_outline->move(windowPosition(widget, event) - m_pressOffset);
    m_outline->raise();
    m_outline->show();
    return true;
}

void Drag::follow(const QMouseEvent &event)
{
    m_outline->move(windowPosition(m_source, event) - m_pressOffset);
}

void Drag::drop(const QMouseEvent &event)
{
    const QPoint point = windowPosition(m_source, event);
    const QPointer<QWidget> source = m_source;
    end();
    if (source)
        m_site->drop(*source, point);
}

void Drag::end()
{
    m_source = nullptr;
    if (m_outline)
        m_outline->hide();
}

QPoint Drag::windowPosition(const QWidget *widget, const QMouseEvent &event) const
{
    return widget->mapTo(m_window, event.position().toPoint());
}

} // namespace formrt
