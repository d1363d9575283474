// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FORM_H
#define MOZARO_FORM_H

#include "runtime/twips.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QColor;
class QFont;
class QIcon;
class QWidget;

namespace formrt {

class Control;
class Drag;

// The window of the program and the dispatch of its events. The form's code derives from it;
// the window's design creates the controls on it, and the handlers it binds run through
// dispatch(), which reports any error that ends a handler and lets the program go on.
class Form
{
public:
    Form();
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    // The top-level widget of the form.
    QWidget *window() const { return m_window; }

    QString Caption() const;
    void SetCaption(const QString &caption);
    // The client area, fixed: the player cannot resize the window.
    void SetClientSize(Twips width, Twips height);
    void SetBackColor(const QColor &color);
    // The form's font, given in points and laid out at 20 twips to the point.
    void SetFont(const QFont &font);
    void SetIcon(const QIcon &icon);

    void bindLoad(std::function<void()> handler) { m_load = std::move(handler); }
    bool hasLoadHandler() const { return static_cast<bool>(m_load); }

    // Raises the form's Load event the first time, then shows the window centred on the screen
    // with the focus on the first control of the tab order that can take it.
    void Show();

    // Runs a handler. A runtime error that ends it is reported with the handler's name; the
    // effects it had already made stay, and the program goes on.
    void dispatch(const QString &handlerName, const std::function<void()> &handler);

    // The control that a widget of the window belongs to, or null.
    Control *controlOf(const QWidget *widget) const;
    // The topmost visible control at a point of the client area, in pixels, or null.
    Control *controlAt(int x, int y) const;
    // The controls in the order of their TabIndex.
    std::vector<Control *> tabOrder() const;

    // The drag in progress, if any: the outline widget that follows the mouse.
    const QWidget *dragOutline() const;

private:
    friend class Control;
    void registerControl(Control *control);
    void unregisterControl(Control *control);
    void disposeWidget(QWidget *widget);
    void tabOrderChanged() { m_tabOrderDirty = true; }
    void applyTabOrder();

    QWidget *m_window;
    std::unique_ptr<Drag> m_drag;
    QHash<const QWidget *, Control *> m_controls;
    std::vector<Control *> m_created;
    std::function<void()> m_load;
    bool m_loaded = false;
    bool m_shown = false;
    bool m_tabOrderDirty = false;
    int m_dispatchDepth = 0;
};

} // namespace formrt

#endif
