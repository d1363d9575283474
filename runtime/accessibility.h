// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_ACCESSIBILITY_H
#define MOZARO_ACCESSIBILITY_H

#include <QAccessible>
#include <QString>

class QObject;
class QWidget;

namespace formrt {

// What screen readers are told about the window goes through Qt's accessibility, which
// describes Qt's own widgets by itself. These functions carry the names that the window's
// design gives its controls, and describe the widgets that the runtime paints itself.

// Gives a widget the name that a screen reader calls it by. A %1 in the pattern stands for the
// widget's tooltip, and the name follows the tooltip whenever it changes; the name is trimmed,
// so that an empty tooltip leaves no blank at its end.
void setAccessibleNamePattern(QWidget *widget, const QString &pattern);
QString accessibleNamePattern(const QWidget *widget);

// The role that screen readers announce for a widget that Qt has no accessible interface of
// its own for. Its name and description are the widget's accessible name and description;
// once the widget has a name pattern, the tooltip no longer stands in for an empty
// description, since the name carries it.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// Asks screen readers to say a text that the program has just shown in the object, where Qt
// offers announcements (from Qt 6.8 on); elsewhere the object's own change events are all that
// tells of it. An empty text is not announced.
void announce(QObject *object, const QString &text);

} // namespace formrt

#endif
