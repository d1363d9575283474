// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/form.h"

#include "runtime/accessibility.h"
#include "runtime/control.h"
#include "runtime/drag.h"
#include "runtime/form_drag_site.h"
#include "runtime/runtime_error.h"
#include "runtime/twips.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace formrt {

namespace {

    // The form's top-level widget. It paints the form's colour on its own background only: set
    // in its palette, the colour would pass to every control, down to a text box's scroll bar.
    // Its size is fixed, so it turns down being maximised or made full-screen, which a window
    // manager may offer all the same, and stays as it is.
    class FormWindow : public QWidget
    {
    public:
        FormWindow()
            : QWidget(nullptr,
                Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                    | Qt::WindowCloseButtonHint)
        {
        }

        void setBackColor(const QColor &color)
        {
            m_backColor = color;
            update();
        }

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            if (m_backColor.isValid())
                QPainter(this).fillRect(event->rect(), m_backColor);
        }

        void changeEvent(QEvent *event) override
        {
            QWidget::changeEvent(event);
            constexpr Qt::WindowStates Refused = Qt::WindowMaximized | Qt::WindowFullScreen;
            if (event->type() == QEvent::WindowStateChange && (windowState() & Refused))
                setWindowState(windowState() & ~Refused);
        }

    private:
        QColor m_backColor;
    };

} // namespace

Form::Form()
    : m_window(new FormWindow),
      m_drag(std::make_unique<Drag>(m_window, std::make_unique<FormDragSite>(*this)))
{
    m_window->setAttribute(Qt::WA_QuitOnClose);
    setAccessibleRole(m_window, QAccessible::Window);
}

Form::~Form()
{
    m_drag.reset();
    delete m_window;
}

QString Form::Caption() const
{
    return m_window->windowTitle();
}

void Form::SetCaption(const QString &caption)
{
    m_window->setWindowTitle(caption);
}

void Form::SetClientSize(Twips width, Twips height)
{
    m_window->setFixedSize(toPixels(width), toPixels(height));
}

void Form::SetBackColor(const QColor &color)
{
    static_cast<FormWindow *>(m_window)->setBackColor(color);
}

void Form::SetFont(const QFont &font)
{
    m_window->setFont(laidOutFont(font));
}

void Form::SetIcon(const QIcon &icon)
{
    m_window->setWindowIcon(icon);
}

void Form::Show()
{
    if (!m_loaded) {
        m_loaded = true;
        if (m_load)
            dispatch(QStringLiteral("Form_Load"), m_load);
    }
    applyTabOrder();
    if (!m_shown) {
        m_shown = true;
        // The client area is centred on the screen's free area; the window system puts its frame
        // around it. A window larger than that area keeps its frame's top left corner, and so
        // its title bar, inside it instead: the window's position then names its frame's.
        if (const QScreen *screen = m_window->screen()) {
            const QRect available = screen->availableGeometry();
            QRect client(QPoint(), m_window->size());
            client.moveCenter(available.center());
            if (client.left() < available.left() || client.top() < available.top()) {
                // The frame's margins, as far as the window system knows them before the window
                // is first mapped.
                m_window->winId();
                const QMargins frame = m_window->windowHandle()->frameMargins();
                m_window->move(client.left() < available.left() ? available.left()
                                                                : client.left() - frame.left(),
                    client.top() < available.top() ? available.top() : client.top() - frame.top());
            } else {
                m_window->setGeometry(client);
            }
        }
        for (Control *control : tabOrder()) {
            QWidget *widget = control->widget();
            if (control->Visible() && widget->isEnabled()
                && (widget->focusPolicy() & Qt::TabFocus)) {
                widget->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    m_window->show();
}

void Form::dispatch(const QString &handlerName, const std::function<void()> &handler)
{
    // A handler may change any control, the dragged one and those under the pointer included,
    // so a drag in progress ends without a drop before one runs.
    if (m_dispatchDepth == 0)
        m_drag->cancel();
    ++m_dispatchDepth;
    try {
        handler();
    } catch (const RuntimeError &error) {
        reportError(handlerName, error.message());
    } catch (const std::exception &error) {
        reportError(handlerName, QString::fromLocal8Bit(error.what()));
    }
    --m_dispatchDepth;
    if (m_tabOrderDirty && m_dispatchDepth == 0)
        applyTabOrder();
}

Control *Form::controlOf(const QWidget *widget) const
{
    for (const QWidget *w = widget; w && w != m_window; w = w->parentWidget()) {
        if (Control *control = m_controls.value(w))
            return control;
    }
    return nullptr;
}

Control *Form::controlAt(int x, int y) const
{
    return controlOf(m_window->childAt(x, y));
}

std::vector<Control *> Form::tabOrder() const
{
    // Equal places keep the order in which the controls were made.
    std::vector<Control *> controls = m_created;
    std::stable_sort(controls.begin(), controls.end(),
        [](const Control *a, const Control *b) { return a->TabIndex() < b->TabIndex(); });
    return controls;
}

void Form::registerControl(Control *control)
{
    m_controls.insert(control->widget(), control);
    m_created.push_back(control);
    m_drag->watch(control->widget());
    m_tabOrderDirty = true;
}

void Form::unregisterControl(Control *control)
{
    m_controls.remove(control->widget());
    m_created.erase(std::find(m_created.begin(), m_created.end(), control));
    m_tabOrderDirty = true;
}

void Form::disposeWidget(QWidget *widget)
{
    // A handler may run inside an event of the very widget it destroys; such a widget goes
    // once the event is over.
    if (m_dispatchDepth > 0)
        widget->deleteLater();
    else
        delete widget;
}

void Form::applyTabOrder()
{
    m_tabOrderDirty = false;
    const std::vector<Control *> order = tabOrder();
    QWidget *previous = nullptr;
    for (Control *control : order) {
        QWidget *widget = control->widget();
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace formrt
