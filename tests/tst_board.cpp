// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <memory>

// The board as the player first sees it: after the form's Load event, before any drop.
class tst_Board : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test and cleanup after it, so each test gets a new form and a
    // fresh script of random draws.
    void init();
    void cleanup();

    void loadRunsOnceBeforeTheWindowShows();
    void cellsAreNumberedAndEmpty();
    void slotsShowTheirDealtPieces();
    void slotsAndCellZeroKeepTheirVisibility();
    void restingMouseShowsThePieceNumber();

private:
    // Declared before the form so that it is also destroyed after it, the same order that cleanup
    // keeps.
    std::unique_ptr<ScriptedRandomScope> random;
    std::unique_ptr<TestForm> form;
};

// The scripted source has to be in place before the form exists, so that the form's draws come
// from the script.
void tst_Board::init()
{
    random = std::make_unique<ScriptedRandomScope>(goldenDraws());
    form = std::make_unique<TestForm>();
}

void tst_Board::cleanup()
{
    form.reset();
    random.reset();
}

void tst_Board::loadRunsOnceBeforeTheWindowShows()
{
    QVERIFY(!form->Picture2.exists(1));
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    QCOMPARE(random->source().seeds, 1);
    QCOMPARE(random->source().draws, 29);
    QVERIFY(form->Picture2.exists(29));
    // Hiding and showing the window again must not deal again, so both counts stay as they were.
    form->window()->hide();
    form->Show();
    QCOMPARE(random->source().seeds, 1);
    QCOMPARE(random->source().draws, 29);
}

void tst_Board::cellsAreNumberedAndEmpty()
{
    form->Show();
    // Cell 0 serves as the reference for all thirty cells. The colour check after the loop ties it
    // to the palette; without that, cells that were all wrong in the same way would pass.
    const QImage empty = renderedDrawingArea(form->Picture2(0));
    for (qint16 i = 0; i <= 29; ++i) {
        const formrt::PictureBox &cell = form->Picture2(i);
        QCOMPARE(cell.Tag(), QString::number(i));
        QCOMPARE(cell.ToolTipText(), QString::number(i));
        QVERIFY(cell.Visible());
        QVERIFY(cell.widget()->isVisible());
        // The value 0 is a fully transparent pixel: nothing has been drawn on the canvas.
        QCOMPARE(cell.canvas().pixel(23, 23), 0u);
        QCOMPARE(renderedDrawingArea(cell), empty);
    }
    // An empty cell shows the button-face colour.
    QCOMPARE(empty.pixel(20, 20), form->Picture2(0).widget()->palette().button().color().rgb());
}

void tst_Board::slotsShowTheirDealtPieces()
{
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    const QStringList dealt = form->items(1);
    QCOMPARE(form->items(0), QStringList());
    // Comparing lists checks the order as well as the contents.
    QCOMPARE(form->trayTags(), dealt);
    for (qint16 j = 0; j <= 29; ++j) {
        const formrt::PictureBox &slot = form->Picture3(j);
        QCOMPARE(slot.ToolTipText(), slot.Tag());
        // The slot's drawing area shows what a box shows of its piece, on the canvas and on the
        // screen alike.
        const QImage tile = shownTile(slot.Tag().toInt());
        QCOMPARE(slot.canvas().convertToFormat(QImage::Format_RGB32), tile);
        QCOMPARE(renderedDrawingArea(slot), tile);
    }
}

void tst_Board::slotsAndCellZeroKeepTheirVisibility()
{
    form->Picture3(4).SetVisible(false);
    form->Picture2(0).SetVisible(false);
    // Called directly and not through Show, after two boxes were hidden. Slot 5 and cell 1 show
    // that their neighbours stay visible.
    form->BuildBoard();
    QVERIFY(!form->Picture3(4).Visible());
    QVERIFY(!form->Picture2(0).Visible());
    QVERIFY(form->Picture3(5).Visible());
    QVERIFY(form->Picture2(1).Visible());
    QVERIFY(!form->Picture1.Visible());
}

void tst_Board::restingMouseShowsThePieceNumber()
{
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    for (const formrt::PictureBox *box : { &form->Picture3(7), &form->Picture2(23) }) {
        QWidget *widget = box->widget();
        // Sending the event directly spares the test the wait for a mouse at rest.
        QHelpEvent hover(QEvent::ToolTip, QPoint(20, 20), widget->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(widget, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), box->Tag());
        // Asks for the first box's tip to go before the second box is tried.
        QToolTip::hideText();
    }
}

QTEST_MAIN(tst_Board)
#include "tst_board.moc"
