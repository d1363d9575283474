// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// How the floors paint what the game's window shows with the least work: each part with one
// painter, in the game's style, palette and font. The window's own floor paints its first frame
// with them, and the reset's floor the window after a reset.
#ifndef MOZARO_BENCH_FLOOR_PAINTING_H
#define MOZARO_BENCH_FLOOR_PAINTING_H

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace floorpainting {

// The text that the text panel shows when the game starts.
QString description();

// The title strip with its caption, and the clear button, raised, without hover, with the
// focus as a click leaves it or without.
void paintTitle(QPainter &painter, const QWidget &widget);
enum class Focus { Without, Clicked };
void paintClearButton(QPainter &painter, const QWidget &widget, Focus focus);

// The window without its tray slots: the form's colour over the dirty rectangle, the title
// strip, the clear button, the 30 board cells (each the box given) and the text panel.
void paintWindow(QPainter &painter, const QWidget &widget, const QRect &dirty, Focus focus,
    const QImage &box, const QString &text);

// A board cell or tray slot, empty: the classic sunken box in the widget's button colour.
QImage sunkenBox(const QWidget &widget);

// The text panel showing the text from its first line: its frame, the paragraphs that show, and
// the scroll bar as a plain text box sets it for the text.
void paintTextPanel(QPainter &painter, const QWidget &widget, const QString &text);

} // namespace floorpainting

#endif
