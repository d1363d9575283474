// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/drag.h"

#include "runtime/accessibility.h"
#include "runtime/control.h"
#include "runtime/control_array.h"
#include "runtime/form.h"
#include "runtime/keyboard_navigation.h"
#include "runtime/twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace formrt {

namespace {

    // The outline drawn while a control is dragged: a frame three pixels wide that the mouse
    // passes through. The mouse's is grey and hollow. The keyboard's shows the carried
    // control's picture inside a frame in the highlight colour, since no pointer shows where
    // it is. A screen reader does not see it: the carried control is named in what it hears.
    class Outline : public QWidget
    {
    public:
        explicit Outline(QWidget *parent) : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            setObjectName(QStringLiteral("dragOutline"));
            hideFromScreenReaders(this);
        }

        // The picture of the control carried from the keyboard; none for the mouse.
        void setCarried(const QPixmap &picture)
        {
            m_carried = picture;
            update();
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            const int w = width();
            const int h = height();
            const int t = std::min({ 3, w, h });
            QBrush brush(Qt::darkGray, Qt::Dense4Pattern);
            if (!m_carried.isNull()) {
                const QSizeF size = m_carried.deviceIndependentSize();
                painter.drawPixmap(
                    QPointF((w - size.width()) / 2, (h - size.height()) / 2), m_carried);
                brush = palette().highlight();
            }
            painter.fillRect(0, 0, w, t, brush);
            painter.fillRect(0, h - t, w, t, brush);
            painter.fillRect(0, t, t, h - 2 * t, brush);
            painter.fillRect(w - t, t, t, h - 2 * t, brush);
        }

    private:
        QPixmap m_carried;
    };

    // The keypad's keys are a screen reader's own (its review of the screen, "where am I"):
    // while one listens, they pick up, carry and drop nothing, even those it leaves to the
    // window.
    bool isKeypadKeyOfAScreenReader(const QKeyEvent &event)
    {
        return (event.modifiers() & Qt::KeypadModifier) && QAccessible::isActive();
    }

    // Space, Return and the keypad's Enter, bare, pick up and drop.
    bool isDropKey(const QKeyEvent &event)
    {
        const int key = event.key();
        return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
            && !isKeypadKeyOfAScreenReader(event);
    }

    // A shown control that a keyboard drop can be made on.
    bool takesDrops(const Control &control)
    {
        return control.array() && control.array()->hasDragDropHandler() && control.Visible()
            && control.widget()->isVisible();
    }

    QPoint centreOf(const QWidget &widget)
    {
        return { widget.width() / 2, widget.height() / 2 };
    }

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

Drag::Drag(Form &form) : m_form(form), m_tracker(std::make_unique<Tracker>(*this))
{
    setAccessibleActions(form.window(), [this](QWidget *widget) { return actionsOf(widget); });
    // The window has the keys that no control's widget has.
    form.window()->installEventFilter(this);
}

Drag::~Drag()
{
    setAccessibleActions(m_form.window(), {});
    end();
    delete m_outline;
}

void Drag::watch(const Control &control)
{
    control.widget()->installEventFilter(this);
}

QList<AccessibleAction> Drag::actionsOf(QWidget *widget)
{
    // A screen reader may pick up what drags by itself, and drop on what takes drops.
    QList<AccessibleAction> actions;
    const Control *control = m_form.controlOf(widget);
    if (!control)
        return actions;
    if (draggable(widget) && !m_texts.pickUpAction.isEmpty()) {
        actions.append({ m_texts.pickUpAction, [this, widget] {
                            if (Control *source = draggable(widget)) {
                                cancel();
                                widget->setFocus(Qt::TabFocusReason);
                                startFromKeyboard(*source);
                            }
                        } });
    }
    if (takesDrops(*control) && !m_texts.dropAction.isEmpty()) {
        actions.append({ m_texts.dropAction, [this, widget] {
                            Control *target = m_form.controlOf(widget);
                            if (m_fromKeyboard && target && takesDrops(*target)) {
                                cover(*target);
                                dropFromKeyboard(*target);
                            }
                        } });
    }
    return actions;
}

bool Drag::active() const
{
    return !m_source.isNull();
}

void Drag::cancel()
{
    if (!active())
        return;
    const QPointer<QWidget> source = m_source;
    const bool fromKeyboard = m_fromKeyboard;
    end();
    if (fromKeyboard)
        giveFocusBack(source);
    sayPutBack(source);
}

bool Drag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A press on its way through the window has ended any drag already; one sent to the
        // widget directly ends it here. Either may start a drag afresh.
        cancel();
        const auto &press = static_cast<const QMouseEvent &>(*event);
        Control *source = draggable(watched);
        return press.button() == Qt::LeftButton && source && start(*source, press);
    }
    case QEvent::KeyPress: {
        // Keys come here after the application's filters, a screen reader's among them, which
        // may keep a key for itself: what it leaves reaches the focused widget, and while a
        // drag lasts the drag takes it there, whichever widget that is. The window's own keys
        // act first, and a carry goes on.
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (m_form.keyActions().pressed(key, QApplication::focusWidget()))
            return true;
        if (active())
            return trackKey(key);
        if (!isDropKey(key) || key.isAutoRepeat())
            return false;
        Control *source = draggable(watched);
        return source && source->widget()->hasFocus() && startFromKeyboard(*source);
    }
    case QEvent::KeyRelease:
        m_form.keyActions().released(static_cast<const QKeyEvent &>(*event));
        return false;
    case QEvent::WindowDeactivate:
        if (watched == m_form.window())
            m_form.keyActions().keyboardLost();
        return false;
    default:
        return false;
    }
}

Control *Drag::draggable(QObject *widget) const
{
    if (!widget->isWidgetType())
        return nullptr;
    Control *control = m_form.controlOf(static_cast<QWidget *>(widget));
    const bool own = control && control->widget() == widget;
    return own && control->DragAutomatic() && control->Visible() ? control : nullptr;
}

Control *Drag::firstDropTarget(const Control &source) const
{
    const QRect from = source.widget()->geometry();
    // Targets in the dragged control's row first, then the nearest across, then the nearest
    // up or down; ties go in the tab order.
    Control *best = nullptr;
    std::tuple<bool, int, int> bestRank;
    for (Control *candidate : m_form.tabOrder()) {
        if (candidate == &source || !takesDrops(*candidate))
            continue;
        const QRect place = candidate->widget()->geometry();
        const bool inRow = place.top() <= from.bottom() && from.top() <= place.bottom();
        const std::tuple<bool, int, int> rank { !inRow,
            std::abs(place.center().x() - from.center().x()),
            std::abs(place.center().y() - from.center().y()) };
        if (!best || rank < bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best;
}

Control *Drag::focusAfterDrag(const Control &source) const
{
    if (takesKeyboardFocus(source))
        return const_cast<Control *>(&source);
    // The dragged control's group: its array, or the control alone.
    const auto inGroup = [&source](const Control *control) {
        return source.array() ? control->array() == source.array() : control == &source;
    };
    const std::vector<Control *> order = m_form.tabOrder();
    const std::size_t count = order.size();
    const auto place =
        static_cast<std::size_t>(std::find(order.cbegin(), order.cend(), &source) - order.cbegin());
    // The next element of its array that can take the focus, round the tab order.
    for (std::size_t step = 1; step < count; ++step) {
        Control *next = order[(place + step) % count];
        if (inGroup(next) && takesKeyboardFocus(*next))
            return next;
    }
    // None: the control before the group, going back from its first element.
    const auto first = static_cast<std::size_t>(
        std::find_if(order.cbegin(), order.cend(), inGroup) - order.cbegin());
    for (std::size_t step = 1; step < count; ++step) {
        Control *previous = order[(first + count - step) % count];
        if (!inGroup(previous) && takesKeyboardFocus(*previous))
            return previous;
    }
    return nullptr;
}

bool Drag::start(Control &source, const QMouseEvent &event)
{
    m_source = source.widget();
    m_pressOffset = event.position().toPoint();
    showOutline(QRect(source.widget()->mapTo(m_form.window(), QPoint()), source.widget()->size()));
    QCoreApplication::instance()->installEventFilter(m_tracker.get());
    say(sentence(m_texts.pickedUp, source.ToolTipText()));
    return true;
}

bool Drag::startFromKeyboard(Control &source)
{
    Control *target = firstDropTarget(source);
    if (!target)
        return false;
    carry(source, *target);
    say(sentence(m_texts.pickedUp, source.ToolTipText()));
    return true;
}

void Drag::carry(Control &source, Control &target)
{
    QWidget *widget = source.widget();
    m_source = widget;
    m_fromKeyboard = true;
    showOutline(QRect(outlineOver(target, widget->size()), widget->size()));
    cover(target);
    // The picture as the control shows it, without the focus mark, which went to the target.
    static_cast<Outline *>(m_outline.data())->setCarried(widget->grab(source.contentsArea()));
    QCoreApplication::instance()->installEventFilter(m_tracker.get());
}

void Drag::showOutline(const QRect &geometry)
{
    if (!m_outline)
        m_outline = new Outline(m_form.window());
    static_cast<Outline *>(m_outline.data())->setCarried({});
    m_outline->setGeometry(geometry);
    m_outline->raise();
    m_outline->show();
}

QPoint Drag::outlineOver(const Control &target, QSize size) const
{
    const QWidget *widget = target.widget();
    return widget->mapTo(m_form.window(), centreOf(*widget))
        - QPoint(size.width() / 2, size.height() / 2);
}

void Drag::cover(Control &target)
{
    QWidget *widget = target.widget();
    m_target = widget;
    m_outline->move(outlineOver(target, m_outline->size()));
    if (widget->focusPolicy() != Qt::NoFocus)
        widget->setFocus(Qt::TabFocusReason);
}

bool Drag::track(QObject *receiver, QEvent *event)
{
    QWidget *window = m_form.window();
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
                    receiver == window->windowHandle(), static_cast<const QMouseEvent &>(*event));
            } else if (event->type() == QEvent::MouseButtonPress
                || event->type() == QEvent::MouseButtonDblClick) {
                cancel();
            }
        }
        return false;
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
        // A control hides its widget as it leaves the form, unloaded or set aside.
        if (receiver == m_source || receiver == window || (m_fromKeyboard && receiver == m_target))
            cancel();
        return false;
    case QEvent::WindowDeactivate:
        if (receiver == window)
            cancel();
        return false;
    case QEvent::WindowStateChange:
        if (receiver == window && (window->windowState() & Qt::WindowMinimized))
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
    Control *covered = m_form.controlOf(m_target);
    if (isKeypadKeyOfAScreenReader(event)) {
        // Left to the screen reader, and to no widget: the carry goes on as it was.
    } else if (isArrowKey(key, event.modifiers())) {
        if (covered) {
            if (Control *next = elementToward(*covered, key, takesDrops))
                cover(*next);
        }
    } else if (isDropKey(event) && !event.isAutoRepeat()) {
        if (covered) {
            dropFromKeyboard(*covered);
        } else {
            const QPointer<QWidget> source = m_source;
            end();
            giveFocusBack(source);
        }
    }
    return true;
}

void Drag::dropFromKeyboard(Control &target)
{
    const QPointer<QWidget> source = m_source;
    const QPointer<QWidget> covered = target.widget();
    end();
    const Dropped dropped = drop(source, target, centreOf(*target.widget()));
    // A drop that changed nothing leaves the control carried where it was, when both are still
    // there to be dragged and dropped on.
    Control *dragged = m_form.controlOf(source);
    Control *again = m_form.controlOf(covered);
    if (!dropped.changed && dragged && again && draggable(source) && takesDrops(*again))
        carry(*dragged, *again);
    else
        giveFocusBack(source);
    // Said once the focus has settled, which a screen reader tells first.
    say(dropped.sentence);
}

void Drag::trackMouse(bool inWindow, const QMouseEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseMove:
        // The drag lasts only while the left button is held, and only over its own window.
        if (inWindow && (event.buttons() & Qt::LeftButton))
            m_outline->move(event.position().toPoint() - m_pressOffset);
        else
            cancel();
        break;
    case QEvent::MouseButtonRelease:
        if (event.button() != Qt::LeftButton && (event.buttons() & Qt::LeftButton))
            break;
        if (inWindow && event.button() == Qt::LeftButton)
            dropAt(event.position().toPoint());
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

void Drag::dropAt(QPoint point)
{
    const QPointer<QWidget> source = m_source;
    end();
    Dropped dropped;
    if (Control *target = m_form.controlOf(m_form.window()->childAt(point)))
        dropped = drop(source, *target, point - target->widget()->pos());
    // Let go where nothing takes drops, the control stays where it was.
    if (dropped.sentence.isEmpty())
        sayPutBack(source);
    else
        say(dropped.sentence);
}

Drag::Dropped Drag::drop(QWidget *source, Control &target, QPoint inside)
{
    Control *dragged = m_form.controlOf(source);
    if (!dragged || !target.array() || !target.array()->hasDragDropHandler())
        return {};
    // The handler may unload either control: what is told of them is taken first.
    const QPointer<QWidget> targetWidget = target.widget();
    const QString draggedTip = dragged->ToolTipText();
    const QString targetTip = target.ToolTipText();
    const qint64 shown = target.contentsKey();
    target.array()->raiseDragDrop(
        target.Index(), *dragged, toTwips(inside.x()), toTwips(inside.y()));
    const Control *after = m_form.controlOf(targetWidget);
    const bool changed = !after || after->contentsKey() != shown;
    return { changed,
        sentence(changed ? m_texts.accepted : m_texts.refused, draggedTip, targetTip) };
}

QString Drag::sentence(const QString &text, const QString &dragged, const QString &target)
{
    return QString(text).replace(QLatin1String("%1"), dragged).replace(QLatin1String("%2"), target);
}

void Drag::say(const QString &text) const
{
    if (!text.isEmpty() && QAccessible::isActive())
        announce(m_form.window(), text);
}

void Drag::sayPutBack(QWidget *source) const
{
    if (const Control *dragged = m_form.controlOf(source))
        say(sentence(m_texts.putBack, dragged->ToolTipText()));
}

void Drag::giveFocusBack(QWidget *source)
{
    const Control *dragged = m_form.controlOf(source);
    if (!dragged)
        return;
    if (Control *focus = focusAfterDrag(*dragged))
        focus->widget()->setFocus(Qt::TabFocusReason);
}

void Drag::end()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(m_tracker.get());
    m_source = nullptr;
    m_target = nullptr;
    m_fromKeyboard = false;
    if (m_outline)
        m_outline->hide();
}

} // namespace formrt
