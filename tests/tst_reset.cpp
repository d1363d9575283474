// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QTest>

#include <memory>

// The clear button: everything back to the tray, a new deal, an empty text panel.
class tst_Reset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void reset_data();
    void reset();
    void otherIndexDoesNothing();
    void keysPressTheFocusedButton_data();
    void keysPressTheFocusedButton();
    void resetsDealFromTheContinuingGenerator();

private:
    void placePieces(int count);
    void clickClear() { QTest::mouseClick(form->Command1(0).widget(), Qt::LeftButton); }

    std::unique_ptr<ScriptedRandomScope> random;
    std::unique_ptr<TestForm> form;
};

void tst_Reset::init()
{
    // The first deal keeps the pieces in order; the second starts with r = 1/16, position 2.
    random = std::make_unique<ScriptedRandomScope>(inOrderThenOneSixteenth());
    form = std::make_unique<TestForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    QCOMPARE(form->trayTags(), piecesInOrder());
}

void tst_Reset::cleanup()
{
    form.reset();
    random.reset();
}

void tst_Reset::keysPressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("resets");
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("Enter on the keypad")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("Ctrl+Return is not a press")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("a letter is not a press") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0;
}

void tst_Reset::keysPressTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, resets);
    QWidget *button = form->Command1(0).widget();
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, static_cast<Qt::Key>(key), modifiers);
    // Each reset deals anew with 29 draws and empties the text panel.
    QCOMPARE(random->source().draws, 29 * (1 + resets));
    QCOMPARE(form->Text1(0).Text().isEmpty(), resets > 0);
}

void tst_Reset::placePieces(int count)
{
    // The deal is in order, so slot n holds piece n; place from the last piece down, cell 0
    // among them.
    for (int n = 0; n < count; ++n)
        form->place(n == 0 ? 0 : 30 - n);
}

void tst_Reset::reset_data()
{
    QTest::addColumn<int>("placed");
    QTest::newRow("right after start-up") << 0;
    QTest::newRow("mid-game, cell 0 among the placed") << 11;
    QTest::newRow("after the puzzle is solved") << 30;
}

void tst_Reset::reset()
{
    QFETCH(int, placed);
    placePieces(placed);
    if (placed == 30)
        QCOMPARE(form->Text1(0).Text(), SuccessText);
    // A mark in a cell that no drop made: a reset must not leave it either.
    form->Picture2(5).PaintPicture(form->Picture1.Picture(), 0, 0);

    clickClear();

    const QImage empty = renderedDrawingArea(form->Picture2(0));
    const QStringList dealt = form->items(1);
    QCOMPARE(dealt.first(), QStringLiteral("2"));
    QCOMPARE(form->trayTags(), dealt);
    for (qint16 i = 0; i < 30; ++i) {
        QCOMPARE(form->Picture2(i).Tag(), QString::number(i));
        QCOMPARE(form->Picture2(i).canvas().pixel(20, 20), 0u);
        QCOMPARE(renderedDrawingArea(form->Picture2(i)), empty);
        const formrt::PictureBox &slot = form->Picture3(i);
        QVERIFY(slot.Visible());
        QVERIFY(slot.widget()->isVisible());
        QCOMPARE(renderedDrawingArea(slot), shownTile(slot.Tag().toInt()));
    }
    QCOMPARE(empty.pixel(20, 20), form->Picture2(0).widget()->palette().button().color().rgb());
    QCOMPARE(form->Text1(0).Text(), QString());
    QCOMPARE(form->Picture2.count(), 30);
}

void tst_Reset::otherIndexDoesNothing()
{
    placePieces(3);
    const BoardSnapshot before(*form);
    form->Command1_Click(1);
    form->Command1_Click(-1);
    QCOMPARE(BoardSnapshot(*form), before);
    QCOMPARE(random->source().draws, 29);
}

void tst_Reset::resetsDealFromTheContinuingGenerator()
{
    clickClear();
    clickClear();
    // Three deals of 29 draws each from one sequence, seeded once at start-up.
    QCOMPARE(random->source().draws, 87);
    QCOMPARE(random->source().seeds, 1);
    // The third deal has only r = 0 left: the pieces in order again.
    QCOMPARE(form->items(1), piecesInOrder());
}

QTEST_MAIN(tst_Reset)
#include "tst_reset.moc"
