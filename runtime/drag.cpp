// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/drag.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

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

// Stands on the application while a drag lasts and hands it every event, before any widget
// sees one.
class Drag::Tracker : public QObject
{
public:
    explicit Tracker(Drag &drag) : m_drag(drag) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return m_drag.track(watched, event);
    }

private:
    Drag &m_drag;
};

Drag::Drag(QWidget *window, std::unique_ptr<DragSite> site)
    : m_window(window), m_site(std::move(site)), m_tracker(std::make_unique<Tracker>(*this))
{
}

Drag::~Drag()
{
    end();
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
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    // A press on its way through the window has ended any drag already; one sent to the widget
    // directly ends it here. Either may start a drag afresh.
    cancel();
    return start(static_cast<QWidget *>(watched), static_cast<const QMouseEvent &>(*event));
}

bool Drag::start(QWidget *widget, const QMouseEvent &event)
{
    if (event.button() != Qt::LeftButton || !m_site->canDrag(*widget))
        return false;
    m_source = widget;
    m_sourceDestroyed = connect(widget, &QObject::destroyed, this, [this] { end(); });
    m_pressOffset = event.position().toPoint();
    if (!m_outline)
        m_outline = new Outline(m_window);
    m_outline->setGeometry(QRect(widget->mapTo(m_window, QPoint()), widget->size()));
    m_outline->raise();
    m_outline->show();
    QCoreApplication::instance()->installEventFilter(m_tracker.get());
    return true;
}

bool Drag::track(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // The drag follows the pointer as the window system hands it to the windows, before
        // they pick a widget for it: once a popup has had the pointer, the window may pick
        // none. What the widgets make of the events stays theirs.
        if (receiver->isWindowType()) {
            trackMouse(
                receiver == m_window->windowHandle(), static_cast<const QMouseEvent &>(*event));
        }
        return false;
    case QEvent::KeyPress:
        if (static_cast<const QKeyEvent &>(*event).key() != Qt::Key_Escape)
            return false;
        cancel();
        return true;
    case QEvent::Show:
        // A popup takes the pointer and the keys as it opens.
        if (receiver->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(receiver);
            if (widget->isWindow() && widget->windowType() == Qt::Popup)
                cancel();
        }
        return false;
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        if (receiver == m_source || receiver == m_window)
            cancel();
        return false;
    case QEvent::WindowDeactivate:
        if (receiver == m_window)
            cancel();
        return false;
    case QEvent::WindowStateChange:
        if (receiver == m_window && (m_window->windowState() & Qt::WindowMinimized))
            cancel();
        return false;
    default:
        return false;
    }
}

void Drag::trackMouse(bool inWindow, const QMouseEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseMove:
        // The drag lasts only while the left button is held, and only over its own window.
        if (inWindow && (event.buttons() & Qt::LeftButton))
            follow(event.position().toPoint());
        else
            cancel();
        break;
    case QEvent::MouseButtonRelease:
        if (event.button() != Qt::LeftButton && (event.buttons() & Qt::LeftButton))
            break;
        if (inWindow && event.button() == Qt::LeftButton)
            drop(event.position().toPoint());
        else
            cancel();
        break;
    default:
        // Any press ends the drag before anything else: a second button, or a left press whose
        // release never came. The press goes on to its widget, where it may start a drag anew.
        cancel();
        break;
    }
}

void Drag::follow(QPoint point)
{
    m_outline->move(point - m_pressOffset);
}

void Drag::drop(QPoint point)
{
    const QPointer<QWidget> source = m_source;
    end();
    if (source)
        m_site->drop(*source, point);
}

void Drag::end()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(m_tracker.get());
    disconnect(m_sourceDestroyed);
    m_source = nullptr;
    if (m_outline)
        m_outline->hide();
}

} // namespace formrt
