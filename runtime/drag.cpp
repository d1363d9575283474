// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/drag.h"

#include "runtime/keyboard_navigation.h"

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

    // Space, Return and Enter, bare, pick up and drop.
    bool isDropKey(const QKeyEvent &event)
    {
        const int key = event.key();
        return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
    }

    // The point that a keyboard drop is made at: the middle of the target, in the window.
    QPoint centreIn(const QWidget *window, const QWidget &widget)
    {
        return widget.mapTo(window, QPoint(widget.width() / 2, widget.height() / 2));
    }

} // namespace

QWidget *DragSite::firstDropTarget(const QWidget &) const
{
    return nullptr;
}

QWidget *DragSite::dropTargetToward(const QWidget &, int) const
{
    return nullptr;
}

QWidget *DragSite::focusAfterDrag(const QWidget &) const
{
    return nullptr;
}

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
    const QPointer<QWidget> source = m_source;
    if (end())
        giveFocusBack(source);
}

bool Drag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on its way through the window has ended any drag already; one sent to the
        // widget directly ends it here. Either may start a drag afresh.
        cancel();
        return start(static_cast<QWidget *>(watched), static_cast<const QMouseEvent &>(*event));
    case QEvent::KeyPress: {
        // While a drag lasts, the keys go to it before they reach any widget.
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (active() || !isDropKey(key) || key.isAutoRepeat())
            return false;
        return startFromKeyboard(static_cast<QWidget *>(watched));
    }
    default:
        return false;
    }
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

bool Drag::startFromKeyboard(QWidget *widget)
{
    if (!widget->hasFocus() || !m_site->canDrag(*widget))
        return false;
    QWidget *target = m_site->firstDropTarget(*widget);
    if (!target)
        return false;
    m_source = widget;
    m_fromKeyboard = true;
    m_sourceDestroyed = connect(widget, &QObject::destroyed, this, [this] { end(); });
    if (!m_outline)
        m_outline = new Outline(m_window);
    m_outline->resize(widget->size());
    m_outline->raise();
    m_outline->show();
    coverTarget(target);
    QCoreApplication::instance()->installEventFilter(m_tracker.get());
    return true;
}

void Drag::coverTarget(QWidget *target)
{
    m_target = target;
    m_outline->move(
        centreIn(m_window, *target) - QPoint(m_outline->width() / 2, m_outline->height() / 2));
    if (target->focusPolicy() != Qt::NoFocus)
        target->setFocus(Qt::TabFocusReason);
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
        // none. What the widgets make of the events stays theirs. The pointer only moving
        // leaves the keyboard's drag alone; a press ends it.
        if (receiver->isWindowType()) {
            if (!m_fromKeyboard) {
                trackMouse(
                    receiver == m_window->windowHandle(), static_cast<const QMouseEvent &>(*event));
            } else if (event->type() == QEvent::MouseButtonPress
                || event->type() == QEvent::MouseButtonDblClick) {
                cancel();
            }
        }
        return false;
    case QEvent::KeyPress:
        return trackKey(static_cast<const QKeyEvent &>(*event));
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
        if (receiver == m_source || receiver == m_window
            || (m_fromKeyboard && receiver == m_target))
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

bool Drag::trackKey(const QKeyEvent &event)
{
    const int key = event.key();
    if (key == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (!m_fromKeyboard)
        return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Tab leaves with nothing dropped, and goes on from where the focus came back to.
        cancel();
        return false;
    }
    if (isArrowKey(key, event.modifiers())) {
        if (m_target) {
            if (QWidget *next = m_site->dropTargetToward(*m_target, key))
                coverTarget(next);
        }
    } else if (isDropKey(event) && !event.isAutoRepeat()) {
        const QPointer<QWidget> source = m_source;
        const QPointer<QWidget> target = m_target;
        end();
        if (source && target)
            m_site->drop(*source, centreIn(m_window, *target));
        giveFocusBack(source);
    }
    return true;
}

void Drag::giveFocusBack(QWidget *source)
{
    if (!source)
        return;
    if (QWidget *focus = m_site->focusAfterDrag(*source))
        focus->setFocus(Qt::TabFocusReason);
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

bool Drag::end()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(m_tracker.get());
    disconnect(m_sourceDestroyed);
    const bool fromKeyboard = active() && m_fromKeyboard;
    m_source = nullptr;
    m_target = nullptr;
    m_fromKeyboard = false;
    if (m_outline)
        m_outline->hide();
    return fromKeyboard;
}

} // namespace formrt
