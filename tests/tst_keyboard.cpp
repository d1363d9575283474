// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace {

// The whole widget of a picture box as it is rendered now.
QImage rendered(const formrt::PictureBox &box)
{
    return box.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The classic focus mark drawn over a rendering: every other pixel of the rectangle one pixel
// inside the drawing area, inverted.
QImage withFocusMark(QImage image)
{
    const QRect mark(3, 3, image.width() - 6, image.height() - 6);
    for (int y = mark.top(); y <= mark.bottom(); ++y) {
        for (int x = mark.left(); x <= mark.right(); ++x) {
            const bool onEdge =
                x == mark.left() || x == mark.right() || y == mark.top() || y == mark.bottom();
            if (onEdge && (x + y) % 2 == 0)
                image.setPixel(x, y, image.pixel(x, y) ^ 0x00FFFFFFU);
        }
    }
    return image;
}

} // namespace

// Playing with the keyboard: the focus mark, the arrow keys within the trays and the board, the
// drag from the keyboard and a whole game with keys alone.
class tst_Keyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { form.reset(); }

    void focusMarkOnlyForKeyboardFocus_data();
    void focusMarkOnlyForKeyboardFocus();
    void focusMarkComesBackWithTheWindow();
    void clickOnABoxTakesNoFocus();
    void arrowsWithinTheTrays_data();
    void arrowsWithinTheTrays();
    void arrowsSkipSlotsThatLeftTheTray();
    void arrowsWeighTheDistanceAsideTwice();
    void arrowsWithinTheBoard_data();
    void arrowsWithinTheBoard();
    void arrowsKeepTheTabOrder();
    void pickUpCoversTheBoardsEdgeInTheRow_data();
    void pickUpCoversTheBoardsEdgeInTheRow();
    void arrowsMoveTheOutlineOverTheBoard();
    void outlineShowsTheCarriedPiece();
    void dropRaisesTheDragDropOfTheCell_data();
    void dropRaisesTheDragDropOfTheCell();
    void cancelRaisesNothing_data();
    void cancelRaisesNothing();
    void otherKeysWaitForTheDrop();
    void heldKeysNeitherPickUpNorDrop_data();
    void heldKeysNeitherPickUpNorDrop();
    void onlyShownDraggableControlsArePickedUp();
    void mousePressEndsTheKeyboardDrag();
    void focusAfterTheLastPieceGoesToTheButton();
    void wholeGameWithKeysAlone();
    void heldKeyOnTheButtonDealsOnce_data();
    void heldKeyOnTheButtonDealsOnce();

private:
    // Presses a key on whatever has the focus, as the keyboard does.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QWidget *focused() const { return QApplication::focusWidget(); }
    // The cell that has the focus, or -1.
    int focusedCell() const;
    // Moves the outline, or the focus, from one cell to another with the arrow keys.
    void arrowsFromTo(int fromCell, int toCell);
    // A key held down through the window, as the window system sends it: a press, then
    // releases and presses marked as repeats; and its last release.
    void hold(int key, int repeats);
    void letGo(int key);

    std::unique_ptr<TestForm> form;
};

void tst_Keyboard::init()
{
    form = std::make_unique<TestForm>();
    form->Show();
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
}

void tst_Keyboard::press(int key, Qt::KeyboardModifiers modifiers)
{
    QVERIFY(focused());
    QTest::keyClick(focused(), static_cast<Qt::Key>(key), modifiers);
}

namespace {

QString textOf(int key)
{
    return key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
}

} // namespace

void tst_Keyboard::hold(int key, int repeats)
{
    QWindow *screen = form->window()->windowHandle();
    QTest::simulateEvent(screen, true, key, Qt::NoModifier, textOf(key), false);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        QTest::simulateEvent(screen, false, key, Qt::NoModifier, textOf(key), true);
        QTest::simulateEvent(screen, true, key, Qt::NoModifier, textOf(key), true);
    }
}

void tst_Keyboard::letGo(int key)
{
    QTest::simulateEvent(
        form->window()->windowHandle(), false, key, Qt::NoModifier, textOf(key), false);
}

int tst_Keyboard::focusedCell() const
{
    for (qint16 i = 0; i < 30; ++i) {
        if (form->Picture2.exists(i) && form->Picture2(i).widget() == focused())
            return i;
    }
    return -1;
}

void tst_Keyboard::arrowsFromTo(int fromCell, int toCell)
{
    const int across = toCell / 5 - fromCell / 5;
    const int down = toCell % 5 - fromCell % 5;
    for (int step = 0; step < std::abs(across); ++step)
        press(across > 0 ? Qt::Key_Right : Qt::Key_Left);
    for (int step = 0; step < std::abs(down); ++step)
        press(down > 0 ? Qt::Key_Down : Qt::Key_Up);
}

void tst_Keyboard::focusMarkOnlyForKeyboardFocus_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("marked");
    QTest::newRow("Tab marks") << int(Qt::TabFocusReason) << true;
    QTest::newRow("Shift+Tab marks") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("a shortcut marks") << int(Qt::ShortcutFocusReason) << true;
    QTest::newRow("the mouse leaves no mark") << int(Qt::MouseFocusReason) << false;
    QTest::newRow("the program leaves no mark") << int(Qt::OtherFocusReason) << false;
}

void tst_Keyboard::focusMarkOnlyForKeyboardFocus()
{
    QFETCH(int, reason);
    QFETCH(bool, marked);
    // An empty cell and a slot with its piece: the mark shows over either.
    for (formrt::PictureBox *box : { &form->Picture2(12), &form->Picture3(4) }) {
        const QImage plain = rendered(*box);
        box->widget()->setFocus(static_cast<Qt::FocusReason>(reason));
        QCOMPARE(focused(), box->widget());
        QCOMPARE(box->showsFocus(), marked);
        QCOMPARE(rendered(*box), marked ? withFocusMark(plain) : plain);
        // The mark goes with the focus.
        form->Text1(0).widget()->setFocus(Qt::OtherFocusReason);
        QVERIFY(!box->showsFocus());
        QCOMPARE(rendered(*box), plain);
    }
}

void tst_Keyboard::focusMarkComesBackWithTheWindow()
{
    // Another window takes the focus and gives it back: the slot that had the keyboard's focus
    // has it again, with its mark.
    formrt::PictureBox &slot = form->Picture3(4);
    const QImage plain = rendered(slot);
    slot.widget()->setFocus(Qt::TabFocusReason);
    QWidget other;
    other.setGeometry(650, 0, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    QCOMPARE(focused(), slot.widget());
    QVERIFY(slot.showsFocus());
    QCOMPARE(rendered(slot), withFocusMark(plain));
}

void tst_Keyboard::clickOnABoxTakesNoFocus()
{
    // A click on a slot or a cell takes no focus, and nothing in the window changes.
    const QImage before = form->window()->grab().toImage();
    QWindow *screen = form->window()->windowHandle();
    for (const formrt::Control *box : { static_cast<formrt::Control *>(&form->Picture3(0)),
             static_cast<formrt::Control *>(&form->Picture2(3)) }) {
        QTest::mouseClick(screen, Qt::LeftButton, {}, box->widget()->geometry().center());
        QCOMPARE(focused(), form->Text1(0).widget());
    }
    QCOMPARE(form->window()->grab().toImage(), before);
}

void tst_Keyboard::arrowsWithinTheTrays_data()
{
    // Slot j stands in tray column j / 5 and row j % 5; columns 0 to 2 are the left tray and 3
    // to 5 the right one.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const int none = Qt::NoModifier;
    QTest::newRow("Down in the left tray") << 0 << int(Qt::Key_Down) << none << 1;
    QTest::newRow("Up in the left tray") << 7 << int(Qt::Key_Up) << none << 6;
    QTest::newRow("Right in the left tray") << 1 << int(Qt::Key_Right) << none << 6;
    QTest::newRow("Right from the left tray over the board")
        << 11 << int(Qt::Key_Right) << none << 16;
    QTest::newRow("Left from the right tray over the board")
        << 18 << int(Qt::Key_Left) << none << 13;
    QTest::newRow("Left in the right tray") << 29 << int(Qt::Key_Left) << none << 24;
    QTest::newRow("Up at the top stays") << 20 << int(Qt::Key_Up) << none << 20;
    QTest::newRow("Down at the bottom stays") << 4 << int(Qt::Key_Down) << none << 4;
    QTest::newRow("Left at the window's edge stays") << 3 << int(Qt::Key_Left) << none << 3;
    QTest::newRow("Right at the window's edge stays") << 27 << int(Qt::Key_Right) << none << 27;
    QTest::newRow("the keypad's arrows") << 2 << int(Qt::Key_Down) << int(Qt::KeypadModifier) << 3;
    QTest::newRow("Shift+Down does nothing")
        << 2 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 2;
    QTest::newRow("Control+Right does nothing")
        << 2 << int(Qt::Key_Right) << int(Qt::ControlModifier) << 2;
}

void tst_Keyboard::arrowsWithinTheTrays()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    form->Picture3(from).widget()->setFocus(Qt::TabFocusReason);
    press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(focused(), form->Picture3(to).widget());
    // The focus came from the keyboard, so it shows.
    QVERIFY(form->Picture3(to).showsFocus());
}

void tst_Keyboard::arrowsSkipSlotsThatLeftTheTray()
{
    // Row 1: slots 1, 6, 11 on the left, 16, 21, 26 on the right.
    for (qint16 j : { 6, 16, 21 })
        form->Picture3(j).SetVisible(false);
    form->Picture3(1).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    QCOMPARE(focused(), form->Picture3(11).widget());
    press(Qt::Key_Right);
    QCOMPARE(focused(), form->Picture3(26).widget());

    // With nothing left in its row, Right leads to the nearest slot beyond in another row.
    for (qint16 j : { 2, 7, 12, 17, 22, 27 })
        form->Picture3(j).SetVisible(j != 7 && j != 22);
    form->Picture3(27).SetVisible(false);
    form->Picture3(2).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    QCOMPARE(focused(), form->Picture3(12).widget());
    press(Qt::Key_Right);
    QCOMPARE(focused(), form->Picture3(17).widget());
    press(Qt::Key_Right);
    // Beyond 17 its row holds only hidden slots; of the shown ones to the right, 23 is the
    // nearest: one column on and one row down (21, one row up, has left the tray).
    QCOMPARE(focused(), form->Picture3(23).widget());
}

void tst_Keyboard::arrowsWeighTheDistanceAsideTwice()
{
    // Only cells 0, 8 and 21 are shown. Right from cell 0 finds nothing in its row; of the two
    // beyond, 8 is one column on and three rows down, 21 four columns on and one row down. The
    // distance aside counts twice, so 21 is the nearer.
    for (qint16 i = 1; i < 30; ++i)
        form->Picture2(i).SetVisible(i == 8 || i == 21);
    form->Picture2(0).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    QCOMPARE(focusedCell(), 21);
}

void tst_Keyboard::arrowsWithinTheBoard_data()
{
    // Cell i stands in board column i / 5 and row i % 5, like the pieces of the picture.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("Up") << 8 << int(Qt::Key_Up) << 7;
    QTest::newRow("Right") << 8 << int(Qt::Key_Right) << 13;
    QTest::newRow("Left") << 13 << int(Qt::Key_Left) << 8;
    QTest::newRow("Left at the board's edge stays") << 2 << int(Qt::Key_Left) << 2;
    QTest::newRow("Right at the board's edge stays") << 27 << int(Qt::Key_Right) << 27;
    QTest::newRow("Down at the bottom stays") << 29 << int(Qt::Key_Down) << 29;
}

void tst_Keyboard::arrowsWithinTheBoard()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    form->Picture2(from).widget()->setFocus(Qt::TabFocusReason);
    press(key);
    QCOMPARE(focused(), form->Picture2(to).widget());
}

void tst_Keyboard::arrowsKeepTheTabOrder()
{
    // Into the trays with Tab, across them with the arrows; Tab and Shift+Tab go on from there
    // in the designed order, and the arrows never lead out of the trays or the board.
    for (int tab = 0; tab < 32; ++tab)
        press(Qt::Key_Tab);
    QCOMPARE(focused(), form->Picture3(0).widget());
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    QCOMPARE(focused(), form->Picture3(6).widget());
    press(Qt::Key_Tab);
    QCOMPARE(focused(), form->Picture3(7).widget());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), form->Picture3(5).widget());
    press(Qt::Key_Up);
    QCOMPARE(focused(), form->Picture3(5).widget());
}

void tst_Keyboard::pickUpCoversTheBoardsEdgeInTheRow_data()
{
    // A slot of the left tray starts over the board's first column in its row, one of the
    // right tray over the last column.
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("cell");
    QTest::newRow("left tray, outer column, top row") << 0 << 0;
    QTest::newRow("left tray, middle column, row 2") << 7 << 2;
    QTest::newRow("left tray, inner column, bottom row") << 14 << 4;
    QTest::newRow("right tray, inner column, top row") << 15 << 25;
    QTest::newRow("right tray, middle column, row 3") << 23 << 28;
    QTest::newRow("right tray, outer column, bottom row") << 29 << 29;
}

void tst_Keyboard::pickUpCoversTheBoardsEdgeInTheRow()
{
    QFETCH(int, slot);
    QFETCH(int, cell);
    const BoardSnapshot before(*form);
    formrt::PictureBox &source = form->Picture3(slot);
    source.widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    const QWidget *outline = form->dragOutline();
    QVERIFY(outline);
    QVERIFY(outline->isVisible());
    // The same outline as the mouse's, the slot's size, over the cell; the focus, and its
    // mark, go with it.
    QCOMPARE(outline->geometry(), form->Picture2(cell).widget()->geometry());
    QCOMPARE(focusedCell(), cell);
    QVERIFY(form->Picture2(cell).showsFocus());
    QVERIFY(source.Visible());
    QCOMPARE(BoardSnapshot(*form), before);
}

void tst_Keyboard::arrowsMoveTheOutlineOverTheBoard()
{
    form->Picture3(3).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    QCOMPARE(focusedCell(), 3);
    const struct
    {
        Qt::Key key;
        int cell;
    } steps[] = {
        { Qt::Key_Right, 8 },
        { Qt::Key_Right, 13 },
        { Qt::Key_Down, 14 },
        // The board's bottom edge: the outline stays, and never goes into the trays.
        { Qt::Key_Down, 14 },
        { Qt::Key_Up, 13 },
        { Qt::Key_Left, 8 },
        { Qt::Key_Left, 3 },
        { Qt::Key_Left, 3 },
    };
    for (const auto &step : steps) {
        press(step.key);
        QCOMPARE(focusedCell(), step.cell);
        QCOMPARE(form->dragOutline()->geometry(), form->Picture2(step.cell).widget()->geometry());
    }
}

void tst_Keyboard::outlineShowsTheCarriedPiece()
{
    // Carried from the keyboard, the piece shows in the outline over the cell, within a frame
    // of three pixels in the highlight colour; the slot it came from keeps showing it too.
    formrt::PictureBox &source = form->slotOf(12);
    source.widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    const QWidget *outline = form->dragOutline();
    QVERIFY(outline);
    QCOMPARE(outline->size(), QSize(50, 50));
    const QImage shot =
        form->window()->grab(outline->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.copy(3, 3, 44, 44), shownTile(12).copy(1, 1, 44, 44));
    const QRgb highlight = form->window()->palette().color(QPalette::Highlight).rgb();
    for (const QPoint frame : { QPoint(0, 0), QPoint(2, 25), QPoint(25, 47), QPoint(49, 49) })
        QCOMPARE(shot.pixel(frame), highlight);
    QCOMPARE(renderedDrawingArea(source), shownTile(12));
}

void tst_Keyboard::dropRaisesTheDragDropOfTheCell_data()
{
    QTest::addColumn<int>("pickUp");
    QTest::addColumn<int>("drop");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space and Space") << int(Qt::Key_Space) << int(Qt::Key_Space) << 0;
    QTest::newRow("Return and Return") << int(Qt::Key_Return) << int(Qt::Key_Return) << 0;
    QTest::newRow("Space and the keypad's Enter")
        << int(Qt::Key_Space) << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void tst_Keyboard::dropRaisesTheDragDropOfTheCell()
{
    QFETCH(int, pickUp);
    QFETCH(int, drop);
    QFETCH(int, modifiers);
    DropRecorder recorder(form->Picture2);
    formrt::PictureBox &source = form->Picture3(21);
    source.widget()->setFocus(Qt::TabFocusReason);
    press(pickUp);
    arrowsFromTo(26, 12);
    press(drop, Qt::KeyboardModifiers(modifiers));
    // The cell's own DragDrop, as a mouse drop raises it: the slot, and the cell's centre.
    QCOMPARE(recorder.drops, QList<Drop>({ Drop { 12, &source, 375, 375 } }));
    // The handler changed nothing the cell shows, so the piece is still carried over it.
    QVERIFY(form->dragOutline());
    QCOMPARE(focusedCell(), 12);
    press(Qt::Key_Escape);
    QCOMPARE(form->dragOutline(), nullptr);
    QCOMPARE(focused(), source.widget());
    QVERIFY(source.showsFocus());
}

void tst_Keyboard::cancelRaisesNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focusAfter");
    QTest::newRow("Escape: back to the slot") << int(Qt::Key_Escape) << 9;
    QTest::newRow("Tab: on from the slot") << int(Qt::Key_Tab) << 10;
}

void tst_Keyboard::cancelRaisesNothing()
{
    QFETCH(int, key);
    QFETCH(int, focusAfter);
    DropRecorder recorder(form->Picture2);
    const BoardSnapshot before(*form);
    form->Picture3(9).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    press(Qt::Key_Right);
    press(key);
    QCOMPARE(form->dragOutline(), nullptr);
    QCOMPARE(recorder.drops, QList<Drop>());
    QCOMPARE(focused(), form->Picture3(focusAfter).widget());
    // Space picks up anew.
    press(Qt::Key_Space);
    QVERIFY(form->dragOutline());
    QCOMPARE(BoardSnapshot(*form), before);
}

void tst_Keyboard::otherKeysWaitForTheDrop()
{
    DropRecorder recorder(form->Picture2);
    form->Picture3(0).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    for (const Qt::Key key : { Qt::Key_Home, Qt::Key_End, Qt::Key_A, Qt::Key_Delete,
             Qt::Key_PageDown, Qt::Key_F1, Qt::Key_Menu })
        press(key);
    // Control, Shift and Alt with the keys that move and drop do nothing either.
    press(Qt::Key_Right, Qt::ControlModifier);
    press(Qt::Key_Space, Qt::ShiftModifier);
    press(Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(focusedCell(), 1);
    QVERIFY(form->dragOutline());
    QCOMPARE(recorder.drops, QList<Drop>());
    press(Qt::Key_Space);
    QCOMPARE(recorder.drops, QList<Drop>({ Drop { 1, &form->Picture3(0), 375, 375 } }));
}

void tst_Keyboard::heldKeysNeitherPickUpNorDrop_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space held") << int(Qt::Key_Space);
    QTest::newRow("Return held") << int(Qt::Key_Return);
}

void tst_Keyboard::heldKeysNeitherPickUpNorDrop()
{
    // A key held down comes again and again as a repeat: the press that picks the piece up
    // does not drop it with its repeats, and the press that drops it does not pick up the
    // slot that takes the focus next.
    QFETCH(int, key);
    // The game's own handler, counted: a repeat over a cell that refuses the piece would leave
    // it carried just the same, but it is a drop the player did not make.
    int drops = 0;
    form->Picture2.bindDragDrop(
        [&](qint16 Index, formrt::Control &Source, formrt::Twips X, formrt::Twips Y) {
            ++drops;
            form->Picture2_DragDrop(Index, Source, X, Y);
        });
    formrt::PictureBox &source = form->slotOf(7);
    source.widget()->setFocus(Qt::TabFocusReason);
    hold(key, 3);
    QVERIFY(form->dragOutline());
    QVERIFY(source.Visible());
    QCOMPARE(drops, 0);
    letGo(key);
    arrowsFromTo(focusedCell(), 7);
    hold(key, 3);
    QVERIFY(!source.Visible());
    QCOMPARE(form->dragOutline(), nullptr);
    QCOMPARE(drops, 1);
    letGo(key);
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Keyboard::onlyShownDraggableControlsArePickedUp()
{
    // A board cell does not drag by itself; Control+Space is no pick-up.
    form->Picture2(4).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    QCOMPARE(form->dragOutline(), nullptr);
    form->Picture3(4).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(form->dragOutline(), nullptr);
    // The keys go to the focused slot only: one sent to a slot without the focus picks up
    // nothing.
    QTest::keyClick(form->Picture3(5).widget(), Qt::Key_Space);
    QCOMPARE(form->dragOutline(), nullptr);
    QCOMPARE(focused(), form->Picture3(4).widget());
}

void tst_Keyboard::mousePressEndsTheKeyboardDrag()
{
    DropRecorder recorder(form->Picture2);
    QWindow *screen = form->window()->windowHandle();
    formrt::PictureBox &keyed = form->Picture3(2);
    keyed.widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    press(Qt::Key_Right);
    // The pointer passing over the window leaves the keyboard's drag alone.
    QTest::mouseMove(screen, QPoint(300, 288));
    QTest::mouseMove(screen, form->Picture2(20).widget()->geometry().center());
    QCOMPARE(focusedCell(), 7);
    QVERIFY(form->dragOutline());

    // A press ends it first, then starts the mouse's own drag from where it was made.
    formrt::PictureBox &pressed = form->Picture3(27);
    const QPoint from = pressed.widget()->geometry().center();
    QTest::mousePress(screen, Qt::LeftButton, {}, from);
    QVERIFY(form->dragOutline());
    QCOMPARE(form->dragOutline()->geometry(), pressed.widget()->geometry());
    QCOMPARE(focused(), keyed.widget());
    const QPoint to = form->Picture2(16).widget()->geometry().center();
    QTest::mouseMove(screen, (from + to) / 2);
    QTest::mouseMove(screen, to);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, to);
    QCOMPARE(recorder.drops, QList<Drop>({ Drop { 16, &pressed, 360, 360 } }));
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Keyboard::focusAfterTheLastPieceGoesToTheButton()
{
    // Every piece but the one in slot 17 is in place; slot 17 goes last, from the keyboard.
    for (qint16 j = 0; j < 30; ++j) {
        if (j != 17)
            form->place(form->Picture3(j).Tag().toInt());
    }
    const int piece = form->Picture3(17).Tag().toInt();
    form->Picture3(17).widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    arrowsFromTo(27, piece);
    press(Qt::Key_Space);
    QVERIFY(!form->Picture3(17).Visible());
    QCOMPARE(form->Text1(0).Text(), SuccessText);
    QCOMPARE(focused(), form->Command1(0).widget());
}

void tst_Keyboard::wholeGameWithKeysAlone()
{
    // From start-up, the focus in the text panel, with nothing but keys.
    QCOMPARE(focused(), form->Text1(0).widget());
    for (int tab = 0; tab < 32; ++tab)
        press(Qt::Key_Tab);
    QCOMPARE(focused(), form->Picture3(0).widget());
    const QString description = form->Text1(0).Text();

    for (int placed = 0; placed < 30; ++placed) {
        formrt::PictureBox *source = nullptr;
        for (qint16 j = 0; j < 30; ++j) {
            if (form->Picture3(j).widget() == focused())
                source = &form->Picture3(j);
        }
        QVERIFY2(source, "the focus is not on a tray slot");
        QVERIFY(source->Visible());
        QVERIFY(source->showsFocus());
        const int piece = source->Tag().toInt();
        press(Qt::Key_Space);
        const int start = focusedCell();
        QCOMPARE(start, source->Index() < 15 ? source->Index() % 5 : 25 + source->Index() % 5);

        if (placed == 0) {
            // A wrong cell refuses the piece: everything stays, and the piece is still carried
            // over that cell, to be taken on from there.
            const BoardSnapshot before(*form);
            const int wrong = (piece + 6) % 30;
            arrowsFromTo(start, wrong);
            press(Qt::Key_Space);
            QCOMPARE(BoardSnapshot(*form), before);
            QCOMPARE(focusedCell(), wrong);
            QVERIFY(form->dragOutline());
            // Escape puts it down again on the way.
            press(Qt::Key_Right);
            press(Qt::Key_Escape);
            QCOMPARE(BoardSnapshot(*form), before);
            QCOMPARE(focused(), source->widget());
            press(Qt::Key_Space);
        }
        arrowsFromTo(focusedCell(), piece);
        QCOMPARE(focusedCell(), piece);
        press(Qt::Key_Space);
        // The cell takes the piece and the slot leaves the tray.
        QVERIFY(!source->Visible());
        QCOMPARE(renderedDrawingArea(form->Picture2(piece)), shownTile(piece));
        QCOMPARE(form->dragOutline(), nullptr);
        if (placed < 29)
            QCOMPARE(form->Text1(0).Text(), description);
    }
    QCOMPARE(form->Text1(0).Text(), SuccessText);
    QCOMPARE(focused(), form->Command1(0).widget());

    // The clear button deals anew: Space clicks it, as Return would.
    press(Qt::Key_Space);
    QCOMPARE(form->Text1(0).Text(), QString());
    QImage blank(46, 46, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    for (qint16 i = 0; i < 30; ++i) {
        QVERIFY(form->Picture3(i).Visible());
        QCOMPARE(form->Picture2(i).canvas(), blank);
    }
}

void tst_Keyboard::heldKeyOnTheButtonDealsOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void tst_Keyboard::heldKeyOnTheButtonDealsOnce()
{
    // A key held on the clear button deals once, however often it repeats.
    QFETCH(int, key);
    form->Command1(0).widget()->setFocus(Qt::TabFocusReason);
    ScriptedRandomScope random;
    const auto dealt = [&](int repeats) {
        const int before = random.source().draws;
        hold(key, repeats);
        letGo(key);
        return random.source().draws - before;
    };
    const int oneDeal = dealt(0);
    QVERIFY(oneDeal > 0);
    QCOMPARE(dealt(5), oneDeal);
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
