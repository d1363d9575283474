// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FORM_FIXTURE_H
#define MOZARO_FORM_FIXTURE_H

#include "rules/mozaro.h"
#include "runtime/random_numbers.h"

#include <QImage>
#include <QList>
#include <QStringList>

// The application set up as the program sets it up (names, style, font), before any form is
// made.
struct ConfiguredApplication
{
    ConfiguredApplication();
};

// The form with its procedures and variables open to the tests, in an application set up as
// the program's.
class TestForm : private ConfiguredApplication, public Mozaro
{
public:
    using Mozaro::BuildBoard;
    using Mozaro::CheckCompletion;
    using Mozaro::Command1_Click;
    using Mozaro::Form_Load;
    using Mozaro::OffsetX;
    using Mozaro::OffsetY;
    using Mozaro::Picture2_DragDrop;
    using Mozaro::PieceIndex;
    using Mozaro::PieceOffset;
    using Mozaro::ResetBoard;

    // The drag's outline while a drag is in progress, as it stands on the window; null when no
    // drag is.
    const QWidget *dragOutline() const;
    // The tray slot that holds a piece.
    formrt::PictureBox &slotOf(int piece) const;
    // Drops the tray slot that holds a piece on the piece's own cell, through the runtime's
    // dispatch of the cell's DragDrop, as a release of the mouse there raises it.
    void place(int piece);
    // The tags of the tray slots in slot order, and the items of a work list.
    QStringList trayTags() const;
    QStringList items(qint16 list) const;
};

// A random source that gives the values it was handed, then 0 once they run out, and counts
// its draws and seedings.
class ScriptedRandom : public formrt::RandomSource
{
public:
    explicit ScriptedRandom(QList<float> values = {}) : m_values(std::move(values)) { }

    void seed(quint64) override { ++seeds; }
    float next() override;

    int draws = 0;
    int seeds = 0;

private:
    QList<float> m_values;
};

// Puts a scripted source in place for its lifetime and gives the program's own back after.
class ScriptedRandomScope
{
public:
    explicit ScriptedRandomScope(QList<float> values = {});
    ~ScriptedRandomScope();
    ScriptedRandom &source() { return *m_source; }

private:
    ScriptedRandom *m_source;
};

// Records the errors that the form reports, instead of showing them, for its lifetime.
class ErrorRecorder
{
public:
    ErrorRecorder();
    ~ErrorRecorder();
    QStringList handlers;
    QStringList messages;
};

// The text the panel shows once every piece is in place.
inline const QString SuccessText = QStringLiteral("Правилно подреден пъзел!");

// The piece texts "0" to "29" in order.
QStringList piecesInOrder();

// The embedded puzzle picture, and the 50 × 50 pixel tile of piece n in it.
QImage puzzlePicture();
QImage pieceTile(int piece);
// What the 46 × 46 pixel drawing area of a box shows of piece n: the tile's top left part, cut
// off at the right and bottom by the frame.
QImage shownTile(int piece);

// Two scripted sequences of draws. The golden deal's: 29 draws of r = k/32 for k = 1, 2, ….
// And a first deal that keeps the pieces in order (29 draws of r = 0), then r = 1/16, which
// opens the second deal with position 2.
QList<float> goldenDraws();
QList<float> inOrderThenOneSixteenth();

// A DragDrop event as an array's elements receive it.
struct Drop
{
    qint16 index;
    const formrt::Control *source;
    formrt::Twips x;
    formrt::Twips y;
    bool operator==(const Drop &other) const = default;
};
char *toString(const Drop &drop);

// Replaces an array's DragDrop handler with one that records the drops it is given.
class DropRecorder
{
public:
    explicit DropRecorder(formrt::ControlArrayBase &array);
    QList<Drop> drops;
};

// The inner drawing area of a picture box's widget as it is rendered on the screen.
QImage renderedDrawingArea(const formrt::PictureBox &box);

// What the player can see of a game: the pictures in the cells and the slots, which slots are
// in the tray, their tags and the text panel. Two equal snapshots look the same.
struct BoardSnapshot
{
    explicit BoardSnapshot(const TestForm &form);
    bool operator==(const BoardSnapshot &other) const = default;

    QList<QImage> cells;
    QList<QImage> trayImages;
    QList<bool> slotVisible;
    QStringList slotTags;
    QString text;
};

#endif
