// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/label.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

QPoint centreOf(const formrt::Control &control)
{
    return control.widget()->geometry().center();
}

// Where a press or a release lands.
enum class Place { BoardCell, OtherSlot, TitleStrip, TextPanel, ClearButton, BareWindow, Outside };

} // namespace

Q_DECLARE_METATYPE(Place)

// The automatic drag through real mouse events on the window.
class tst_Drag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void acceptedDrag();
    void rejectedDrag();
    void dropReportsThePointInsideTheTarget();
    void releaseElsewhere_data();
    void releaseElsewhere();
    void pressElsewhereStartsNoDrag_data();
    void pressElsewhereStartsNoDrag();
    void outlineFollowsThePointer();
    void hiddenSlotIsNeverDragged();
    void dropsFromOtherProgramsChangeNothing();
    void dragEnds_data();
    void dragEnds();
    void pressDuringDragStartsAfresh();
    void buttonHeldBeforeTheDragIsLetGo();
    void menuWithRightButtonHeldLeavesNoDrag();
    void resetDuringDragEndsIt();
    void escapeCancelsTheDrag();

private:
    // Presses at one point of the window, moves in steps and releases at another.
    void drag(QPoint from, QPoint to);
    // Presses on a control and moves over a point; says where the outline is if it is not
    // there, offset by the press point.
    QString pickUp(const formrt::Control &control, QPoint over);
    // No drag is in progress and no outline is on the screen.
    bool noDrag() const;
    // The middle of a place in the window: board cell 3, or a tray slot other than the one
    // holding piece 0.
    QPoint pointAt(Place place) const;
    QWidget *window() const { return form->window(); }
    // The mouse goes through the window system's entry, as the pointer's events do.
    QWindow *screenWindow() const { return form->window()->windowHandle(); }

    std::unique_ptr<TestForm> form;
};

void tst_Drag::init()
{
    form = std::make_unique<TestForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_Drag::cleanup()
{
    // A test that failed half-way through a drag lets go of the buttons it held.
    for (const Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton }) {
        if (QGuiApplication::mouseButtons() & button)
            QTest::mouseRelease(screenWindow(), button, {}, QPoint(300, 288));
    }
    form.reset();
}

void tst_Drag::drag(QPoint from, QPoint to)
{
    QTest::mousePress(screenWindow(), Qt::LeftButton, {}, from);
    QTest::mouseMove(screenWindow(), from + (to - from) / 2);
    QTest::mouseMove(screenWindow(), to);
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, to);
}

QString tst_Drag::pickUp(const formrt::Control &control, QPoint over)
{
    const QPoint press = centreOf(control);
    const QPoint offset = press - control.widget()->pos();
    QTest::mousePress(screenWindow(), Qt::LeftButton, {}, press);
    QTest::mouseMove(screenWindow(), (press + over) / 2);
    QTest::mouseMove(screenWindow(), over);
    const QWidget *outline = form->dragOutline();
    if (!outline)
        return QStringLiteral("no drag");
    const QRect expected(over - offset, control.widget()->size());
    if (outline->geometry() == expected)
        return QString();
    return QStringLiteral("outline at %1, %2 instead of %3, %4")
        .arg(outline->x())
        .arg(outline->y())
        .arg(expected.x())
        .arg(expected.y());
}

bool tst_Drag::noDrag() const
{
    const auto *outline = window()->findChild<const QWidget *>(QStringLiteral("dragOutline"));
    return !form->dragOutline() && (!outline || outline->isHidden());
}

void tst_Drag::acceptedDrag()
{
    formrt::PictureBox &slot = form->slotOf(8);
    drag(centreOf(slot) + QPoint(-20, 15), centreOf(form->Picture2(8)) + QPoint(24, -24));
    QVERIFY(!slot.Visible());
    QCOMPARE(renderedDrawingArea(form->Picture2(8)), shownTile(8));
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Drag::rejectedDrag()
{
    const BoardSnapshot before(*form);
    drag(centreOf(form->slotOf(8)), centreOf(form->Picture2(9)));
    QCOMPARE(BoardSnapshot(*form), before);
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Drag::dropReportsThePointInsideTheTarget()
{
    // The DragDrop event gets the cell's index, the dragged slot and where the pointer was
    // released, in twips from the cell's top left corner.
    DropRecorder recorder(form->Picture2);
    formrt::PictureBox &slot = form->slotOf(3);
    const QPoint cell = form->Picture2(17).widget()->pos();
    drag(centreOf(slot), cell + QPoint(7, 11));
    QCOMPARE(recorder.drops, QList<Drop>({ Drop { 17, &slot, 105, 165 } }));
}

QPoint tst_Drag::pointAt(Place place) const
{
    switch (place) {
    case Place::BoardCell:
        return centreOf(form->Picture2(3));
    case Place::OtherSlot:
        return centreOf(form->Picture3(form->slotOf(0).Index() == 0 ? 1 : 0));
    case Place::TitleStrip:
        return centreOf(form->Label1(0));
    case Place::TextPanel:
        return centreOf(form->Text1(0));
    case Place::ClearButton:
        return centreOf(form->Command1(0));
    case Place::BareWindow:
        return { 300, 288 };
    case Place::Outside:
        break;
    }
    return { 700, 500 };
}

void tst_Drag::releaseElsewhere_data()
{
    QTest::addColumn<Place>("where");
    QTest::newRow("the bare window") << Place::BareWindow;
    QTest::newRow("another tray slot") << Place::OtherSlot;
    QTest::newRow("the title strip") << Place::TitleStrip;
    QTest::newRow("the text panel") << Place::TextPanel;
    QTest::newRow("the clear button") << Place::ClearButton;
    QTest::newRow("outside the window") << Place::Outside;
}

void tst_Drag::releaseElsewhere()
{
    QFETCH(Place, where);
    formrt::PictureBox &slot = form->slotOf(0);
    const QPoint target = pointAt(where);
    if (where == Place::Outside) {
        for (int event = 0; event < 2; ++event)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside target window"));
    }
    const BoardSnapshot before(*form);
    // Over the hidden picture too: the drag passes over the board on its way.
    drag(centreOf(slot), target);
    QCOMPARE(BoardSnapshot(*form), before);
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Drag::pressElsewhereStartsNoDrag_data()
{
    QTest::addColumn<Place>("where");
    QTest::newRow("a board cell") << Place::BoardCell;
    QTest::newRow("the title strip") << Place::TitleStrip;
    QTest::newRow("the clear button") << Place::ClearButton;
    QTest::newRow("the text panel") << Place::TextPanel;
    QTest::newRow("the bare window") << Place::BareWindow;
}

void tst_Drag::pressElsewhereStartsNoDrag()
{
    QFETCH(Place, where);
    const QPoint start = pointAt(where);
    const BoardSnapshot before(*form);
    QTest::mousePress(screenWindow(), Qt::LeftButton, {}, start);
    QTest::mouseMove(screenWindow(), start + QPoint(30, 30));
    QCOMPARE(form->dragOutline(), nullptr);
    QTest::mouseMove(screenWindow(), centreOf(form->Picture2(4)));
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, centreOf(form->Picture2(4)));
    QCOMPARE(form->dragOutline(), nullptr);
    QCOMPARE(BoardSnapshot(*form), before);
}

void tst_Drag::outlineFollowsThePointer()
{
    formrt::PictureBox &slot = form->slotOf(21);
    const QRect slotRect = slot.widget()->geometry();
    const QPoint press = slotRect.topLeft() + QPoint(10, 30);
    QTest::mousePress(screenWindow(), Qt::LeftButton, {}, press);
    const QWidget *outline = form->dragOutline();
    QVERIFY(outline);
    QVERIFY(outline->isVisible());
    QCOMPARE(outline->geometry(), slotRect);
    const QPoint to(333, 111);
    QTest::mouseMove(screenWindow(), to);
    QCOMPARE(outline->geometry(), QRect(to - QPoint(10, 30), slotRect.size()));
    // The slot itself stays in its place and the outline is drawn over everything.
    QCOMPARE(slot.widget()->geometry(), slotRect);
    const QImage shot = window()->grab().toImage();
    QVERIFY(QColor(shot.pixel(to - QPoint(10, 30) + QPoint(1, 20))) != QColor(192, 192, 255));
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, to);
    QCOMPARE(form->dragOutline(), nullptr);
    QVERIFY(!outline->isVisible());
    QVERIFY(slot.Visible());
}

void tst_Drag::hiddenSlotIsNeverDragged()
{
    formrt::PictureBox &slot = form->slotOf(2);
    const QPoint place = centreOf(slot);
    drag(place, centreOf(form->Picture2(2)));
    QVERIFY(!slot.Visible());
    // Where the hidden slot stood there is nothing to drag any more.
    QTest::mousePress(screenWindow(), Qt::LeftButton, {}, place);
    QCOMPARE(form->dragOutline(), nullptr);
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, place);
    // Nor does a press that reaches the hidden slot's own widget, as one already on its way
    // when the slot was hidden would.
    QTest::mousePress(slot.widget(), Qt::LeftButton, {}, QPoint(25, 25));
    QCOMPARE(form->dragOutline(), nullptr);
    QTest::mouseRelease(slot.widget(), Qt::LeftButton, {}, QPoint(25, 25));
}

void tst_Drag::dropsFromOtherProgramsChangeNothing()
{
    // Text, a piece number and a file dragged in from elsewhere, over every kind of control.
    QMimeData data;
    data.setText(QStringLiteral("7"));
    data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/picture.jpg")) });
    const BoardSnapshot before(*form);
    const auto *panel = static_cast<QPlainTextEdit *>(form->Text1(0).widget());
    const QString shown = panel->toPlainText();
    for (QWidget *target :
        { window(), form->Text1(0).widget(), panel->viewport(), form->Picture2(7).widget(),
            form->Picture3(0).widget(), form->Command1(0).widget(), form->Label1(0).widget() }) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
    }
    QCOMPARE(BoardSnapshot(*form), before);
    QCOMPARE(panel->toPlainText(), shown);
    QCOMPARE(form->dragOutline(), nullptr);
}

namespace {

// What ends a drag in progress.
enum class Interruption {
    SecondButton,
    LeftFoundUp,
    ReleaseInAnotherWindow,
    Popup,
    FocusLeaves,
    WindowHidden,
    WindowMinimised,
    SourceHidden,
    SourceUnloaded,
};

} // namespace

void tst_Drag::dragEnds_data()
{
    QTest::addColumn<Interruption>("interruption");
    QTest::newRow("a second button is pressed") << Interruption::SecondButton;
    QTest::newRow("a move comes with the left button up") << Interruption::LeftFoundUp;
    QTest::newRow("the release goes to another window") << Interruption::ReleaseInAnotherWindow;
    QTest::newRow("a popup menu opens and closes") << Interruption::Popup;
    QTest::newRow("another window takes the focus") << Interruption::FocusLeaves;
    QTest::newRow("the window is hidden and shown again") << Interruption::WindowHidden;
    QTest::newRow("the window is minimised and restored") << Interruption::WindowMinimised;
    QTest::newRow("the dragged slot is hidden") << Interruption::SourceHidden;
    QTest::newRow("the dragged control is unloaded") << Interruption::SourceUnloaded;
}

void tst_Drag::dragEnds()
{
    // Each way of losing the pointer, with the outline over the piece's own cell: the drag ends
    // at once, the release that may follow there drops nothing, and the next drag works.
    QFETCH(Interruption, interruption);
    QVERIFY(QTest::qWaitForWindowActive(window()));
    const int piece = 13;
    formrt::PictureBox &slot = form->slotOf(piece);
    const QPoint cell = centreOf(form->Picture2(piece));
    const QPoint elsewhere(300, 288);
    // Another window of the program's, beside the form.
    QWidget other;
    other.setGeometry(650, 0, 400, 300);
    bool leftHeld = true;
    bool rightHeld = false;
    const QImage emptyCell = form->Picture2(piece).canvas();
    if (interruption == Interruption::ReleaseInAnotherWindow) {
        // The other window is up before the drag starts: showing it takes the focus.
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }
    if (interruption == Interruption::SourceUnloaded) {
        // A loaded label that drags by itself and carries the cell's text, so that the cell
        // would take it; unloaded, it is destroyed, not set aside.
        form->Label1.Load(1);
        formrt::Label &label = form->Label1(1);
        label.SetDragAutomatic(true);
        label.SetTag(QString::number(piece));
        label.Move(4500, 4275, 750, 150);
        label.SetVisible(true);
        QCOMPARE(pickUp(label, cell), QString());
        form->Label1.Unload(1);
        QVERIFY(!form->Label1.exists(1));
    } else {
        QCOMPARE(pickUp(slot, cell), QString());
    }
    switch (interruption) {
    case Interruption::SecondButton:
        QTest::mousePress(screenWindow(), Qt::RightButton, {}, cell);
        rightHeld = true;
        break;
    case Interruption::LeftFoundUp:
        // Its release went to another program: the next move comes with no button held.
        qt_handleMouseEvent(screenWindow(), cell + QPoint(1, 1),
            screenWindow()->mapToGlobal(cell + QPoint(1, 1)), Qt::NoButton, Qt::NoButton,
            QEvent::MouseMove, {}, ++QTest::lastMouseTimestamp);
        break;
    case Interruption::ReleaseInAnotherWindow:
        // The other window now lies over the form, and the release comes to it where the
        // pointer stands, over the cell, with no move before it (a move into another window
        // ends the drag by itself). Read in the form's coordinates, it would drop the piece.
        other.setGeometry(window()->geometry());
        other.raise();
        qt_handleMouseEvent(other.windowHandle(), cell, screenWindow()->mapToGlobal(cell),
            Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
            ++QTest::lastMouseTimestamp);
        leftHeld = false;
        break;
    case Interruption::Popup: {
        QMenu menu(window());
        menu.addAction(QStringLiteral("Копирай"));
        menu.popup(window()->mapToGlobal(elsewhere));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY(noDrag());
        menu.close();
        break;
    }
    case Interruption::FocusLeaves:
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(noDrag());
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        break;
    case Interruption::WindowHidden:
        window()->hide();
        QVERIFY(noDrag());
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        break;
    case Interruption::WindowMinimised:
        window()->showMinimized();
        QTRY_VERIFY(window()->isMinimized());
        QVERIFY(noDrag());
        window()->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        break;
    case Interruption::SourceHidden:
        slot.SetVisible(false);
        break;
    case Interruption::SourceUnloaded:
        break;
    }
    QVERIFY(noDrag());
    // Nothing was dropped on the way.
    QCOMPARE(form->Picture2(piece).canvas(), emptyCell);

    const BoardSnapshot interrupted(*form);
    QTest::mouseMove(screenWindow(), cell + QPoint(3, 3));
    if (leftHeld)
        QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, cell);
    if (rightHeld)
        QTest::mouseRelease(screenWindow(), Qt::RightButton, {}, cell);
    QVERIFY(noDrag());
    QCOMPARE(BoardSnapshot(*form), interrupted);

    // The next press starts afresh.
    formrt::PictureBox &next = form->slotOf(slot.Visible() ? piece : piece + 1);
    drag(centreOf(next), centreOf(form->Picture2(next.Tag().toShort())));
    QVERIFY(!next.Visible());
    QVERIFY(noDrag());
}

void tst_Drag::pressDuringDragStartsAfresh()
{
    // A left press while a drag lasts, as when its release never came: the old drag ends and
    // the press picks up the slot under it.
    formrt::PictureBox &first = form->slotOf(4);
    formrt::PictureBox &second = form->slotOf(17);
    QCOMPARE(pickUp(first, centreOf(form->Picture2(4))), QString());
    QCOMPARE(pickUp(second, centreOf(form->Picture2(17))), QString());
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, centreOf(form->Picture2(17)));
    QVERIFY(first.Visible());
    QVERIFY(!second.Visible());
    QVERIFY(noDrag());
}

void tst_Drag::buttonHeldBeforeTheDragIsLetGo()
{
    // The right button, pressed on a slot and held when the left press picks the slot up, is
    // let go during the drag: that ends nothing, and the left release places the piece. (A
    // button pressed during the drag ends it, as dragEnds shows.)
    formrt::PictureBox &slot = form->slotOf(11);
    const QPoint cell = centreOf(form->Picture2(11));
    QTest::mousePress(screenWindow(), Qt::RightButton, {}, centreOf(slot));
    QCOMPARE(pickUp(slot, cell), QString());
    QTest::mouseRelease(screenWindow(), Qt::RightButton, {}, cell);
    QVERIFY(form->dragOutline());
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, cell);
    QVERIFY(!slot.Visible());
    QVERIFY(noDrag());
}

void tst_Drag::menuWithRightButtonHeldLeavesNoDrag()
{
    // The right button opens the text panel's context menu; a left click elsewhere closes it
    // while the right button is still held; then slot 19 is dragged with the left button.
    const QPoint elsewhere(300, 288);
    bool menuSeen = false;
    // The menu may run its own event loop inside the press.
    QTimer::singleShot(0, this, [&] {
        menuSeen = QApplication::activePopupWidget() != nullptr;
        QTest::mouseMove(screenWindow(), elsewhere);
        QTest::mousePress(screenWindow(), Qt::LeftButton, {}, elsewhere);
        QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, elsewhere);
    });
    QTest::mousePress(screenWindow(), Qt::RightButton, {}, centreOf(form->Text1(0)));
    QTRY_VERIFY(menuSeen);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    formrt::PictureBox &slot = form->Picture3(19);
    const QPoint wrongCell = centreOf(form->Picture2(slot.Tag() == u"12" ? 11 : 12));
    QCOMPARE(pickUp(slot, wrongCell), QString());
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, wrongCell);
    QVERIFY(noDrag());
    QTest::mouseRelease(screenWindow(), Qt::RightButton, {}, wrongCell);
    QVERIFY(slot.Visible());

    // A correct drop is taken, and a click on the clear button deals anew.
    drag(centreOf(slot), centreOf(form->Picture2(slot.Tag().toShort())));
    QVERIFY(!slot.Visible());
    QVERIFY(noDrag());
    QTest::mouseClick(screenWindow(), Qt::LeftButton, {}, centreOf(form->Command1(0)));
    QVERIFY(slot.Visible());
}

void tst_Drag::resetDuringDragEndsIt()
{
    // Space on the focused clear button deals anew while a slot is dragged: the drag ends
    // before the board is rebuilt, and the release over the slot's new piece's cell drops
    // nothing.
    formrt::PictureBox &slot = form->Picture3(0);
    QCOMPARE(pickUp(slot, QPoint(300, 288)), QString());
    form->Command1(0).widget()->setFocus();
    QTest::keyClick(screenWindow(), Qt::Key_Space);
    QVERIFY(noDrag());
    const BoardSnapshot dealt(*form);
    const QPoint newCell = centreOf(form->Picture2(slot.Tag().toShort()));
    QTest::mouseMove(screenWindow(), newCell);
    QVERIFY(noDrag());
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, newCell);
    QCOMPARE(BoardSnapshot(*form), dealt);
    QVERIFY(slot.Visible());
    // A drag started after the deal shows its outline over the new cells.
    const int piece = slot.Tag().toInt();
    QCOMPARE(pickUp(slot, newCell), QString());
    const QImage shot = window()->grab().toImage();
    const QPoint frame = form->dragOutline()->geometry().topLeft() + QPoint(0, 20);
    // The frame's pattern fills one of two neighbouring pixels.
    const QColor left(shot.pixel(frame));
    const QColor right(shot.pixel(frame + QPoint(1, 0)));
    QVERIFY2(left == QColor(Qt::darkGray) || right == QColor(Qt::darkGray),
        qPrintable(left.name() + u' ' + right.name()));
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, newCell);
    QVERIFY(!form->slotOf(piece).Visible());
}

void tst_Drag::escapeCancelsTheDrag()
{
    formrt::PictureBox &slot = form->slotOf(26);
    const QPoint cell = centreOf(form->Picture2(26));
    QCOMPARE(pickUp(slot, cell), QString());
    QTest::keyClick(screenWindow(), Qt::Key_Escape);
    QVERIFY(noDrag());
    const BoardSnapshot cancelled(*form);
    QTest::mouseMove(screenWindow(), cell + QPoint(2, 0));
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, cell);
    QVERIFY(noDrag());
    QVERIFY(slot.Visible());
    QCOMPARE(BoardSnapshot(*form), cancelled);
}

QTEST_MAIN(tst_Drag)
#include "tst_drag.moc"
