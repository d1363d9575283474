// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

QPoint centreOf(const formrt::Control &control)
{
    return control.widget()->geometry().center();
}

} // namespace

// The automatic drag through real mouse events on the window.
class tst_Drag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { form.reset(); }

    void acceptedDrag();
    void rejectedDrag();
    void releaseElsewhere_data();
    void releaseElsewhere();
    void pressElsewhereStartsNoDrag_data();
    void pressElsewhereStartsNoDrag();
    void outlineFollowsThePointer();
    void hiddenSlotIsNeverDragged();
    void dropsFromOtherProgramsChangeNothing();

private:
    // Presses at one point of the window, moves in steps and releases at another.
    void drag(QPoint from, QPoint to);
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

void tst_Drag::drag(QPoint from, QPoint to)
{
    QTest::mousePress(screenWindow(), Qt::LeftButton, {}, from);
    QTest::mouseMove(screenWindow(), from + (to - from) / 2);
    QTest::mouseMove(screenWindow(), to);
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, to);
}

void tst_Drag::acceptedDrag()
{
    formrt::PictureBox &slot = form->slotOf(8);
    drag(centreOf(slot) + QPoint(-20, 15), centreOf(form->Picture2(8)) + QPoint(24, -24));
    QVERIFY(!slot.Visible());
    QCOMPARE(renderedDrawingArea(form->Picture2(8)), pieceTile(8).copy(0, 0, 46, 46));
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Drag::rejectedDrag()
{
    const BoardSnapshot before(*form);
    drag(centreOf(form->slotOf(8)), centreOf(form->Picture2(9)));
    QCOMPARE(BoardSnapshot(*form), before);
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Drag::releaseElsewhere_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("the bare window") << QStringLiteral("bare");
    QTest::newRow("another tray slot") << QStringLiteral("slot");
    QTest::newRow("the title strip") << QStringLiteral("title");
    QTest::newRow("the text panel") << QStringLiteral("panel");
    QTest::newRow("the clear button") << QStringLiteral("button");
    QTest::newRow("outside the window") << QStringLiteral("outside");
}

void tst_Drag::releaseElsewhere()
{
    QFETCH(QString, where);
    formrt::PictureBox &slot = form->slotOf(0);
    const QPoint target = where == u"bare" ? QPoint(300, 288)
        : where == u"slot"                 ? centreOf(form->Picture3(slot.Index() == 0 ? 1 : 0))
        : where == u"title"                ? centreOf(form->Label1(0))
        : where == u"panel"                ? centreOf(form->Text1(0))
        : where == u"button"               ? centreOf(form->Command1(0))
                                           : QPoint(700, 500);
    if (where == u"outside") {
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
    QTest::addColumn<QString>("where");
    QTest::newRow("a board cell") << QStringLiteral("cell");
    QTest::newRow("the title strip") << QStringLiteral("title");
    QTest::newRow("the clear button") << QStringLiteral("button");
    QTest::newRow("the text panel") << QStringLiteral("panel");
    QTest::newRow("the bare window") << QStringLiteral("bare");
}

void tst_Drag::pressElsewhereStartsNoDrag()
{
    QFETCH(QString, where);
    const QPoint start = where == u"cell" ? centreOf(form->Picture2(3))
        : where == u"title"               ? centreOf(form->Label1(0))
        : where == u"button"              ? centreOf(form->Command1(0)) + QPoint(0, 8)
        : where == u"panel"               ? centreOf(form->Text1(0))
                                          : QPoint(300, 288);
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

QTEST_MAIN(tst_Drag)
#include "tst_drag.moc"
