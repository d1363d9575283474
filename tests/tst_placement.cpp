// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>

// Drops through the board cells' DragDrop event, as a release over a cell raises it.
class tst_Placement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { form.reset(); }

    // QTest fills the table from the _data slot, then runs the slot of the same name once per row,
    // with init() and cleanup() around every row, so no row sees the drops of another.
    void acceptedDrop_data();
    void acceptedDrop();
    void rejectedDrop_data();
    void rejectedDrop();
    void theTagAloneDecides_data();
    void theTagAloneDecides();
    void anyControlCarryingTheTagIsTaken();
    void everySlotCountsForCompletion_data();
    void everySlotCountsForCompletion();
    void onlyTheThirtiethDropCompletes_data();
    void onlyTheThirtiethDropCompletes();

private:
    // Raises a drop of a control on a board cell, as a release over the cell does.
    void drop(formrt::Control &source, int cell, float x = 0, float y = 0);
    // A failing QVERIFY or QCOMPARE in here returns from this helper alone: the test is marked as
    // failed, but the calling slot goes on with its next line.
    void checkPlaced(int piece) const;

    std::unique_ptr<TestForm> form;
};

void tst_Placement::init()
{
    form = std::make_unique<TestForm>();
    // Shown before any drop, because rejectedDrop() asks a slot's widget for isVisible(), which is
    // true only while its window is shown as well.
    form->Show();
}

void tst_Placement::drop(formrt::Control &source, int cell, float x, float y)
{
    // Raises the event directly, without mouse input, so x and y may lie where no real release
    // over the cell could put them.
    form->Picture2.raiseDragDrop(static_cast<qint16>(cell), source, x, y);
}

void tst_Placement::checkPlaced(int piece) const
{
    QVERIFY(!form->slotOf(piece).Visible());
    // isHidden() tells the widget's own state and not that of its parents, so a window that isn't
    // shown can't make this pass.
    QVERIFY(form->slotOf(piece).widget()->isHidden());
    const QImage tile = shownTile(piece);
    // QImage equality also depends on the pixel format, hence the conversion before comparing.
    QCOMPARE(
        form->Picture2(static_cast<qint16>(piece)).canvas().convertToFormat(QImage::Format_RGB32),
        tile);
    QCOMPARE(renderedDrawingArea(form->Picture2(static_cast<qint16>(piece))), tile);
}

void tst_Placement::acceptedDrop_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");

    QTest::newRow("piece 0 released at the cell's corner") << 0 << 0.0f << 0.0f;
    QTest::newRow("piece 17 released in the middle") << 17 << 375.0f << 375.0f;
    QTest::newRow("piece 29 released at the far corner") << 29 << 749.0f << 749.0f;
    QTest::newRow("piece 4 at a point the handler never reads") << 4 << -15.0f << 1e9f;
}

void tst_Placement::acceptedDrop()
{
    QFETCH(int, piece);
    QFETCH(float, x);
    QFETCH(float, y);
    // Taken before the drop: a single piece finishes no game, so the panel must keep this text.
    const QString text = form->Text1(0).Text();
    drop(form->slotOf(piece), piece, x, y);
    checkPlaced(piece);
    QCOMPARE(form->PieceIndex, static_cast<qint16>(piece));
    QCOMPARE(form->Text1(0).Text(), text);
    // Every other cell stays empty and every other slot stays in the tray.
    for (qint16 i = 0; i < 30; ++i) {
        if (i == piece)
            continue;
        // pixel() returns ARGB, so 0u is a fully transparent pixel, which an opaque tile can't
        // yield. One sample per cell is enough to tell empty from painted.
        QCOMPARE(form->Picture2(i).canvas().pixel(20, 20), 0u);
        // Here i is a slot index, while piece is a tag, and slot i need not hold piece i. The
        // hidden slot is therefore recognised by its tag.
        QVERIFY(form->Picture3(i).Visible() || form->Picture3(i).Tag() == QString::number(piece));
    }
}

void tst_Placement::rejectedDrop_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("cellFilled");

    QTest::newRow("onto a blank cell of another piece") << 3 << 4 << false;
    QTest::newRow("onto the last cell from the first piece") << 0 << 29 << false;
    // Piece 11 is placed on cell 11 first, then piece 12 is dropped on it.
    QTest::newRow("onto a cell already showing its own piece") << 12 << 11 << true;
}

void tst_Placement::rejectedDrop()
{
    QFETCH(int, piece);
    QFETCH(int, cell);
    QFETCH(bool, cellFilled);
    // Comes before the snapshot, so that this accepted drop is part of the starting state and only
    // the rejected one is measured.
    if (cellFilled)
        drop(form->slotOf(cell), cell);
    const BoardSnapshot before(*form);
    drop(form->slotOf(piece), cell);
    QCOMPARE(BoardSnapshot(*form), before);
    QVERIFY(form->slotOf(piece).widget()->isVisible());
}

void tst_Placement::theTagAloneDecides_data()
{
    // A slot with the tag dropped on cell 7: compared as texts, no trimming, no numbers.
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a leading zero") << QStringLiteral("07") << false;
    QTest::newRow("a leading blank") << QStringLiteral(" 7") << false;
    QTest::newRow("a trailing blank") << QStringLiteral("7 ") << false;
    QTest::newRow("an empty tag") << QString() << false;
    QTest::newRow("a plus sign") << QStringLiteral("+7") << false;
    QTest::newRow("the cell's own text") << QStringLiteral("7") << true;
}

void tst_Placement::theTagAloneDecides()
{
    QFETCH(QString, tag);
    QFETCH(bool, accepted);
    // Whichever piece slot 0 held, the new tag replaces it. Another slot may carry "7" too, so the
    // test keeps to this reference instead of looking the slot up by tag.
    formrt::PictureBox &slot = form->Picture3(0);
    slot.SetTag(tag);
    // Taken after SetTag(), or the changed tag itself could count as a difference.
    const BoardSnapshot before(*form);
    drop(slot, 7);
    QCOMPARE(!slot.Visible(), accepted);
    if (accepted)
        QCOMPARE(renderedDrawingArea(form->Picture2(7)), shownTile(7));
    else
        QCOMPARE(BoardSnapshot(*form), before);
}

void tst_Placement::anyControlCarryingTheTagIsTaken()
{
    // Not only tray slots: whatever control carries the cell's text is taken and hidden.
    form->Label1(0).SetTag(QStringLiteral("3"));
    drop(form->Label1(0), 3);
    QVERIFY(!form->Label1(0).Visible());
    QCOMPARE(renderedDrawingArea(form->Picture2(3)), shownTile(3));
}

void tst_Placement::everySlotCountsForCompletion_data()
{
    QTest::addColumn<int>("lastSlot");
    QTest::newRow("the first slot in the tray is the last one left") << 0;
    QTest::newRow("the second slot is the last one left") << 1;
    QTest::newRow("a slot of the right tray is the last one left") << 17;
    QTest::newRow("the next to last slot is the last one left") << 28;
    QTest::newRow("the last slot is the last one left") << 29;
}

void tst_Placement::everySlotCountsForCompletion()
{
    QFETCH(int, lastSlot);
    const QString description = form->Text1(0).Text();
    const formrt::PictureBox &last = form->Picture3(static_cast<qint16>(lastSlot));
    // Drops 29 slots, each on the cell its tag names, and leaves out lastSlot, which is a position
    // in the tray and not a piece number.
    for (qint16 j = 0; j < 30; ++j) {
        if (j != lastSlot)
            drop(form->Picture3(j), form->Picture3(j).Tag().toInt());
    }
    QVERIFY(last.Visible());
    QCOMPARE(form->Text1(0).Text(), description);
    // drop() takes a non-const reference and last is const, so the same slot is fetched again
    // through its tag.
    drop(form->slotOf(last.Tag().toInt()), last.Tag().toInt());
    QCOMPARE(form->Text1(0).Text(), SuccessText);
}

void tst_Placement::onlyTheThirtiethDropCompletes_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("in cell order") << 0u;
    QTest::newRow("in a random order") << 20261218u;
    QTest::newRow("in another random order") << 7u;
}

void tst_Placement::onlyTheThirtiethDropCompletes()
{
    QFETCH(quint32, seed);
    QList<int> order;
    for (int i = 0; i < 30; ++i)
        order << i;
    // Seed 0 stands for no shuffling: the pieces go in as 0, 1, 2 up to 29.
    if (seed != 0) {
        QRandomGenerator generator(seed);
        // A fixed seed repeats the order from run to run, but the standard leaves the algorithm of
        // std::shuffle open, so another standard library may give another order.
        std::shuffle(order.begin(), order.end(), generator);
    }
    const QString description = form->Text1(0).Text();
    for (int placed = 0; placed < 30; ++placed) {
        // Checked ahead of each drop: in the last round, with placed at 29, the text must still be
        // the description after 29 pieces, so only the thirtieth drop can change it.
        QCOMPARE(form->Text1(0).Text(), description);
        drop(form->slotOf(order.at(placed)), order.at(placed));
        checkPlaced(order.at(placed));
    }
    QCOMPARE(form->Text1(0).Text(), SuccessText);
    // The board shows the whole picture as it lies under the board.
    for (int piece = 0; piece < 30; ++piece)
        checkPlaced(piece);
    // A completion test on its own changes nothing further.
    form->CheckCompletion();
    QCOMPARE(form->Text1(0).Text(), SuccessText);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(tst_Placement)
#include "tst_placement.moc"
