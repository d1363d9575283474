// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

// Playing with the keyboard: the focus mark, the arrow keys within the trays and the board.
class tst_Keyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { form.reset(); }

    void focusMarkOnlyForKeyboardFocus_data();
    void focusMarkOnlyForKeyboardFocus();
    void mouseLeavesTheWindowAsDesigned();
    void arrowsWithinTheTrays_data();
    void arrowsWithinTheTrays();
    void arrowsSkipSlotsThatLeftTheTray();
    void arrowsWithinTheBoard_data();
    void arrowsWithinTheBoard();
    void arrowsKeepTheTabOrder();

private:
    // Presses a key on whatever has the focus, as the keyboard does.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QWidget *focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<TestForm> form;
};

void tst_Keyboard::init()
{
    form = std::make_unique<TestForm>();
    form->Show();
    QApplication::setActiveWindow(form->window());
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
}

void tst_Keyboard::press(int key, Qt::KeyboardModifiers modifiers)
{
    QVERIFY(focused());
    QTest::keyClick(focused(), static_cast<Qt::Key>(key), modifiers);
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

void tst_Keyboard::mouseLeavesTheWindowAsDesigned()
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

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
