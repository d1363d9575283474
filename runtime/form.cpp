// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/form.h"

#include "runtime/accessibility.h"
#include "runtime/control.h"
#include "runtime/drag.h"
#include "runtime/form_drag_site.h"
#include "runtime/runtime_error.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace formrt {

namespace {

    // Faces that forms are commonly designed with, and the installed faces of the same metrics
    // that stand in for them where they are missing.
    struct FaceSubstitute
    {
        const char *designed;
        const char *installed;
    };

    constexpr FaceSubstitute FaceSubstitutes[] = {
        { "Times New Roman", "Liberation Serif" },
        { "Arial", "Liberation Sans" },
        { "Courier New", "Liberation Mono" },
    };

    void substituteMissingFaces()
    {
        static const bool done = [] {
            for (const FaceSubstitute &face : FaceSubstitutes) {
                if (!QFontDatabase::hasFamily(QString::fromLatin1(face.designed))) {
                    QFont::insertSubstitution(
                        QString::fromLatin1(face.designed), QString::fromLatin1(face.installed));
                }
            }
            return true;
        }();
        Q_UNUSED(done);
    }

    // The classic style draws button faces, frames and panels flat in their palette colours, as a
    // form's controls are designed to look.
    void useClassicStyle()
    {
        if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive)
            != 0) {
            if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
                QApplication::setStyle(style);
        }
    }

} // namespace

Form::Form()
    : m_window(new QWidget(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)),
      m_drag(std::make_unique<Drag>(m_window, std::make_unique<FormDragSite>(*this)))
{
    useClassicStyle();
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
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, color);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
}

void Form::SetFont(const QFont &font)
{
    substituteMissingFaces();
    QFont laidOut = font;
    // A point is 20 twips, so at 15 twips to the pixel a font of p points is 4p/3 pixels high.
    laidOut.setPixelSize(toPixels(static_cast<Twips>(font.pointSizeF() * 20.0)));
    // The form's font is the application's too, so that the controls lay out in it from the
    // start and no other face is loaded for them.
    QApplication::setFont(laidOut);
    m_window->setFont(laidOut);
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
        // The client area is centred; the window system puts its frame around it.
        if (const QScreen *screen = m_window->screen()) {
            QRect client(QPoint(), m_window->size());
            client.moveCenter(screen->availableGeometry().center());
            m_window->setGeometry(client);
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

const QWidget *Form::dragOutline() const
{
    return m_drag->active() ? m_drag->outline() : nullptr;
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
