// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_ACCESSIBILITY_H
#define MOZARO_ACCESSIBILITY_H

#include <QAccessible>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QObject;

namespace formrt {

// What screen readers are told about the window goes through Qt's accessibility, which
// describes Qt's own widgets by itself. These functions carry the names that the window's
// design gives its controls, and describe the widgets that the runtime paints itself.

// Gives a widget the name that a screen reader calls it by. A %1 in the pattern stands for the
// widget's tooltip, and the name follows the tooltip whenever it changes; the name is trimmed,
// so that an empty tooltip leaves no blank at its end.
void setAccessibleNamePattern(QWidget *widget, const QString &pattern);
QString accessibleNamePattern(const QWidget *widget);

// A widget that the runtime paints itself and that gives its description for screen readers
// when one asks, rather than keeping it in the widget: whoever changes what it describes calls
// tellChanges(), which costs nothing while no screen reader listens.
class DescribedWidget : public QWidget
{
public:
    using QWidget::QWidget;
    virtual QString description() const = 0;
};

// What a screen reader hears of a widget of the runtime's own, its name or its description,
// may have changed: the change is told when it is one and the widget has the keyboard's focus,
// which a screen reader presents anew; it reads any other widget afresh when the player comes
// to it. While a ScreenReaderBatch lasts it is told once the batch is over, as what the widget
// ended with, and not at all for a widget that was shown meanwhile, whose showing tells it.
void tellChanges(QWidget *widget);

// Gathers the changes told of while it lasts, as a handler runs, so that a screen reader hears
// each widget's outcome once instead of every step on the way. Batches may nest; the changes
// are told when the outermost one ends.
class ScreenReaderBatch
{
public:
    ScreenReaderBatch();
    ~ScreenReaderBatch();
    ScreenReaderBatch(const ScreenReaderBatch &) = delete;
    ScreenReaderBatch &operator=(const ScreenReaderBatch &) = delete;
};

// The role that screen readers announce for a widget that Qt has no accessible interface of
// its own for. Its name and description are the widget's accessible name and description;
// once the widget has a name pattern, the tooltip no longer stands in for an empty
// description, since the name carries it.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// An action that a screen reader may have a widget do: its name, in the program's language, and
// what it does.
struct AccessibleAction
{
    QString name;
    std::function<void()> perform;
};

// The actions of the widgets in a window that have a role of the runtime's (setAccessibleRole):
// actionsOf is asked for a widget's each time a screen reader asks. A window has one such
// function, its drag's: a second call replaces the first, and an empty function takes the
// actions away again.
void setAccessibleActions(
    QWidget *window, std::function<QList<AccessibleAction>(QWidget *widget)> actionsOf);

// Keeps a widget that only shows something passing, such as a drag's outline, out of what
// screen readers see of its window.
void hideFromScreenReaders(QWidget *widget);

// Asks screen readers to say a text about the object, wherever the focus is: through Qt's
// announcements where Qt has them (from Qt 6.8 on), elsewhere by showing a notification that
// carries it. An empty text is not said, and nothing is done while no screen reader listens.
void announce(QObject *object, const QString &text);
// The same for a text that the program has just shown in the object, said once the event that
// showed it is over: after what the event's own sentences say, which come first.
void announceAfterTheEvent(QObject *object, const QString &text);

} // namespace formrt

#endif
