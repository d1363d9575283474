// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/form.h"

#include "runtime/accessibility.h"
#include "runtime/bridge_lines.h"
#include "runtime/control.h"
#include "runtime/drag.h"
#include "runtime/error_report.h"
#include "runtime/runtime_error.h"
#include "runtime/twips.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QIcon>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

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

        void setUrlDrop(std::function<void(const QList<QUrl> &)> handler)
        {
            m_urlDrop = std::move(handler);
            setAcceptDrops(bool(m_urlDrop));
        }

        void setBackColor(const QColor &color)
        {
            m_backColor = color;
            // Painted in the form's colour, the window needs no background of Qt's beneath it.
            setAttribute(Qt::WA_OpaquePaintEvent, color.isValid());
            update();
        }

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            if (!m_backColor.isValid())
                return;
            // Rectangle by rectangle, each fill is a plain one instead of one masked by all.
            QPainter painter(this);
            for (const QRect &rect : event->region()) {
                painter.setClipRect(rect);
                painter.fillRect(rect, m_backColor);
            }
        }

        void dragEnterEvent(QDragEnterEvent *event) override
        {
            if (m_urlDrop && event->mimeData()->hasUrls())
                event->acceptProposedAction();
        }

        void dragMoveEvent(QDragMoveEvent *event) override
        {
            if (m_urlDrop && event->mimeData()->hasUrls())
                event->acceptProposedAction();
        }

        // The drop is answered at once; what it brings is handled once the platform's drag is
        // over, since the handler may open a window of its own.
        void dropEvent(QDropEvent *event) override
        {
            if (!m_urlDrop || !event->mimeData()->hasUrls())
                return;
            event->acceptProposedAction();
            QMetaObject::invokeMethod(
                this,
                [this, urls = event->mimeData()->urls()] {
                    if (m_urlDrop)
                        m_urlDrop(urls);
                },
                Qt::QueuedConnection);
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
        std::function<void(const QList<QUrl> &)> m_urlDrop;
    };

} // namespace

Form::Form() : m_window(new FormWindow), m_drag(std::make_unique<Drag>(*this))
{
    m_window->setAttribute(Qt::WA_QuitOnClose);
    setAccessibleRole(m_window, QAccessible::Window);
    holdBackBridgeLines();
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

void Form::SetDragTexts(const DragTexts &texts)
{
    m_drag->setTexts(texts);
}

void Form::Show()
{
    if (!m_loaded) {
        m_loaded = true;
        if (m_load)
            dispatch(QStringLiteral("Form_Load"), m_load);
    }
    // The controls to be shown with the window make their own widgets now, if they have not.
    for (Control *control : m_registered) {
        if (control->Visible())
            control->makeOwnWidget();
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
    if (m_dispatchDepth == 0)
        m_drag->cancel();
    // A screen reader hears what the handler changed once it has run.
    const ScreenReaderBatch told;
    ++m_dispatchDepth;
    std::optional<QString> error;
    try {
        handler();
    } catch (const RuntimeError &thrown) {
        error = thrown.message();
    } catch (const std::bad_alloc &) {
        // Memory ran out, in the handler or in Qt under it, which is no error of the handler's:
        // the program ends as it ends on any allocation that fails.
        std::terminate();
    } catch (const std::exception &thrown) {
        error = QString::fromLocal8Bit(thrown.what());
    }
    --m_dispatchDepth;
    // The widgets settle before the window can be seen again: a report's message box runs an
    // event loop of its own.
    if (m_dispatchDepth == 0 || error)
        settleWidgets();
    if (error)
        reportError(handlerName, *error);
    if (m_tabOrderDirty && m_dispatchDepth == 0)
        applyTabOrder();
}

void Form::forgetHeld(Control *control)
{
    m_held.erase(std::remove(m_held.begin(), m_held.end(), control), m_held.end());
}

void Form::settleWidgets()
{
    const std::vector<Control *> held = std::move(m_held);
    m_held.clear();
    for (Control *control : held)
        control->settle();
}

void Form::cancelDrag()
{
    m_drag->cancel();
}

void Form::setUrlDrop(std::function<void(const QList<QUrl> &urls)> handler)
{
    static_cast<FormWindow *>(m_window)->setUrlDrop(std::move(handler));
}

void Form::setHints(std::function<std::optional<PicturePart>(const PictureBox &box)> hintOf)
{
    m_hintOf = std::move(hintOf);
}

void Form::setHintsShown(bool shown)
{
    if (m_hintsShown == shown)
        return;
    m_hintsShown = shown;
    for (Control *control : m_registered)
        control->hintsChanged();
}

std::optional<PicturePart> Form::hintOf(const PictureBox &box) const
{
    if (!m_hintsShown || !m_hintOf)
        return std::nullopt;
    return m_hintOf(box);
}

Control *Form::controlOf(const QWidget *widget) const
{
    for (const QWidget *w = widget; w && w != m_window; w = w->parentWidget()) {
        if (Control *control = m_controls.value(w))
            return control;
    }
    return nullptr;
}

std::vector<Control *> Form::tabOrder() const
{
    std::vector<Control *> controls = m_registered;
    std::stable_sort(controls.begin(), controls.end(),
        [](const Control *a, const Control *b) { return a->TabIndex() < b->TabIndex(); });
    return controls;
}

void Form::registerControl(Control *control, Watched watched)
{
    m_controls.insert(control->widget(), control);
    m_registered.push_back(control);
    if (watched == Watched::No)
        m_drag->watch(*control);
    m_tabOrderDirty = true;
}

void Form::unregisterControl(Control *control)
{
    m_controls.remove(control->widget());
    m_registered.erase(std::find(m_registered.begin(), m_registered.end(), control));
    m_tabOrderDirty = true;
}

void Form::replaceWidget(Control *control, QWidget *standIn)
{
    m_controls.remove(standIn);
    m_controls.insert(control->widget(), control);
    m_drag->watch(*control);
    m_tabOrderDirty = true;
    if (m_shown && m_dispatchDepth == 0)
        applyTabOrder();
    disposeWidget(standIn);
}

void Form::disposeWidget(QWidget *widget)
{
    // A widget made later may take this one's address, and comes last in Qt's order.
    m_tabChain.clear();
    if (m_dispatchDepth > 0)
        widget->deleteLater();
    else
        delete widget;
}

void Form::applyTabOrder()
{
    m_tabOrderDirty = false;
    std::vector<QWidget *> order;
    order.reserve(m_registered.size());
    for (Control *control : tabOrder()) {
        if (control->widget()->focusPolicy() & Qt::TabFocus)
            order.push_back(control->widget());
    }
    // Qt keeps the order given last among these widgets, whatever widgets come and go beside
    // them: a reset that loads the same controls again changes nothing.
    if (order == m_tabChain)
        return;
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    m_tabChain = std::move(order);
}

} // namespace formrt
