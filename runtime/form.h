// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FORM_H
#define MOZARO_FORM_H

#include "runtime/key_actions.h"
#include "runtime/picture.h"
#include "runtime/twips.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QColor;
class QFont;
class QIcon;
class QUrl;
class QWidget;

namespace formrt {

class Control;
class Drag;
class PictureBox;
struct DragTexts;

// A part of a picture, in twips of the picture from its top left corner, as PaintPicture names
// one.
struct PicturePart
{
    Picture picture;
    Twips left = 0;
    Twips top = 0;
    Twips width = 0;
    Twips height = 0;
};

// The window of the program, the registry of its controls and the dispatch of its events. The
// form's code derives from it; the window's design creates the controls on it, and the handlers
// it binds run through dispatch(), which reports any error that ends a handler and lets the
// program go on. It owns the drag of its controls.
class Form
{
public:
    Form();
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    // The top-level widget of the form, which every control's widget is a child of.
    QWidget *window() const { return m_window; }

    QString Caption() const;
    void SetCaption(const QString &caption);
    // The client area, fixed: the player cannot resize the window.
    void SetClientSize(Twips width, Twips height);
    void SetBackColor(const QColor &color);
    // The form's font, given in points and laid out at 20 twips to the point.
    void SetFont(const QFont &font);
    void SetIcon(const QIcon &icon);
    // What the drag of the form's controls tells a screen reader.
    void SetDragTexts(const DragTexts &texts);

    void bindLoad(std::function<void()> handler) { m_load = std::move(handler); }

    // Raises the form's Load event the first time, then shows the window centred on the screen
    // with the focus on the first control of the tab order that can take it.
    void Show();

    // Runs a handler. A drag in progress ends first, without a drop: a handler may change any
    // control, the dragged one and those under the pointer included. A runtime error that ends
    // the handler is reported with the handler's name; the effects it had already made stay,
    // and the program goes on. The widgets of the controls set aside meanwhile are hidden, or
    // stay where they stand when their elements were loaded again and shown there, as the
    // outermost handler ends, and before an error is reported.
    void dispatch(const QString &handlerName, const std::function<void()> &handler);

    // Ends a drag in progress without a drop, as Escape does: the piece goes back, and a screen
    // reader is told so.
    void cancelDrag();

    // Files dragged from another program (a file manager) and dropped anywhere on the window:
    // the handler gets the URLs of a drop that carries a list of them (text/uri-list), once the
    // drop is over, and other drops are turned down. Without a handler the window takes no drops.
    // The form's own drag of its controls is not the platform's and never comes here.
    void setUrlDrop(std::function<void(const QList<QUrl> &urls)> handler);

    // The keys of the window's own (see KeyActions).
    KeyActions &keyActions() { return m_keyActions; }

    // Hints: a faint picture that an empty picture box may show as a guide, the part of a
    // picture that hintOf gives for it (nothing for a box without one), over the box's colour.
    // They show while hints are on, in every box with nothing painted, as the boxes come and go.
    void setHints(std::function<std::optional<PicturePart>(const PictureBox &box)> hintOf);
    void setHintsShown(bool shown);
    bool hintsShown() const { return m_hintsShown; }
    std::optional<PicturePart> hintOf(const PictureBox &box) const;

    // The control that a widget of the window belongs to, or null.
    Control *controlOf(const QWidget *widget) const;
    // The controls in the order of their TabIndex; equal places keep the order in which the
    // controls were made.
    std::vector<Control *> tabOrder() const;

private:
    // What a control tells its form. It joins the window when it is made and leaves it when it
    // is destroyed or set aside; its widget is then disposed of by the form, at once or, inside
    // a handler, once the event is over, since the handler may run inside an event of that very
    // widget.
    friend class Control;
    // A control coming back from being set aside keeps its widget, which the drag watches
    // already.
    enum class Watched { No, Already };
    void registerControl(Control *control, Watched watched = Watched::No);
    void unregisterControl(Control *control);
    void disposeWidget(QWidget *widget);
    // The control has put its own widget in the place of its stand-in, which goes.
    void replaceWidget(Control *control, QWidget *standIn);
    void tabOrderChanged() { m_tabOrderDirty = true; }
    // Whether a control set aside now keeps its widget as it stands until the handler is over.
    bool holdsWidgets() const { return m_dispatchDepth > 0; }
    void holdWidget(Control *control) { m_held.push_back(control); }
    void forgetHeld(Control *control);
    void settleWidgets();

    void applyTabOrder();

    QWidget *m_window;
    KeyActions m_keyActions { *this };
    std::function<std::optional<PicturePart>(const PictureBox &)> m_hintOf;
    bool m_hintsShown = false;
    std::unique_ptr<Drag> m_drag;
    QHash<const QWidget *, Control *> m_controls;
    // The registered controls, in the order they joined the form.
    std::vector<Control *> m_registered;
    std::vector<Control *> m_held;
    std::function<void()> m_load;
    bool m_loaded = false;
    bool m_shown = false;
    bool m_tabOrderDirty = false;
    // The widgets that take the focus by Tab, in the order last given to Qt.
    std::vector<QWidget *> m_tabChain;
    int m_dispatchDepth = 0;
};

} // namespace formrt

#endif
