// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_CONTROL_HOST_H
#define MOZARO_CONTROL_HOST_H

#include <functional>
#include <vector>

class QString;
class QWidget;

namespace formrt {

class Control;

// What a control, a control array and the drag need of the window they live on: its widget, the
// registry of its controls, and the dispatch of events to handlers. The form is the one host;
// the layers below it know it only through this.
class ControlHost
{
public:
    // The top-level widget that every control's widget is a child of.
    virtual QWidget *window() const = 0;

    // A control joins the window when it is made and leaves it when it is destroyed; its widget
    // is then disposed of by the host, at once or, inside a handler, once the event is over.
    virtual void registerControl(Control *control) = 0;
    virtual void unregisterControl(Control *control) = 0;
    virtual void disposeWidget(QWidget *widget) = 0;
    // A control's place in the tab order changed.
    virtual void tabOrderChanged() = 0;

    // Runs a handler. A runtime error that ends it is reported with the handler's name; the
    // effects it had already made stay, and the program goes on.
    virtual void dispatch(const QString &handlerName, const std::function<void()> &handler) = 0;

    // The control that a widget of the window belongs to, or null.
    virtual Control *controlOf(const QWidget *widget) const = 0;
    // The topmost visible control at a point of the client area, in pixels, or null.
    virtual Control *controlAt(int x, int y) const = 0;
    // The controls in the order of their TabIndex.
    virtual std::vector<Control *> tabOrder() const = 0;

protected:
    ~ControlHost() = default;
};

} // namespace formrt

#endif
