// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FORM_H
#define MOZARO_FORM_H

#include "runtime/control_host.h"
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

// The window of the program, the registry of its controls and the dispatch of its events. The
// form's code derives from it; the window's design creates the controls on it, and the handlers
// it binds run through dispatch(), which reports any error that ends a handler and lets the
// program go on.
class Form : public ControlHost
{
public:
    Form();
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    // The top-level widget of the form.
    QWidget *window() const override { return m_window; }

    QString Caption() const;
    void SetCaption(const QString &caption);
    // The client area, fixed: the player cannot resize the window.
    void SetClientSize(Twips width, Twips height);
    void SetBackColor(const QColor &color);
    // The form's font, given in points and laid out at 20 twips to the point.
    void SetFont(const QFont &font);
    void SetIcon(const QIcon &icon);

    void bindLoad(std::function<void()> handler) { m_load = std::move(handler); }

    // Raises the form's Load event the first time, then shows the window centred on the screen
    // with the focus on the first control of the tab order that can take it.
    void Show();

    void dispatch(const QString &handlerName, const std::function<void()> &handler) override;
    Control *controlOf(const QWidget *widget) const override;
    Control *controlAt(int x, int y) const override;
    std::vector<Control *> tabOrder() const override;

    void registerControl(Control *control) override;
    void unregisterControl(Control *control) override;
    void disposeWidget(QWidget *widget) override;
    void tabOrderChanged() override { m_tabOrderDirty = true; }

private:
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
