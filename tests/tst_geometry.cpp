// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/runtime_error.h"

#include <QTest>

#include <memory>

// Checks the arithmetic that divides a picture into six columns of five pieces, numbered down the
// columns, and places the board cells and tray slots. The tests set control sizes on a form, call
// its own methods directly and read back the positions and sizes left in its controls and fields.
// Two of them load the whole form first, because they look at all thirty cells or slots.
class tst_Geometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { form.reset(); }

    void pieceOffset_data();
    void pieceOffset();
    void pieceSizeFromThePicture_data();
    void pieceSizeFromThePicture();
    void cellsTileThePicture();
    void traySlotsStandInTheBoardRows_data();
    void traySlotsStandInTheBoardRows();
    void pieceOffsetRaisesBeforeStoring();

private:
    // Rebuilt by init() and destroyed by cleanup() around every test function and data row, so a
    // size changed in one row cannot reach the next.
    std::unique_ptr<TestForm> form;
};

void tst_Geometry::init()
{
    form = std::make_unique<TestForm>();
}

void tst_Geometry::pieceOffset_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<float>("offsetX");
    QTest::addColumn<float>("offsetY");

    QTest::newRow("piece 0 is the top left corner") << 0 << 0.0f << 0.0f;
    QTest::newRow("piece 4 ends the first column") << 4 << 0.0f << 3000.0f;
    QTest::newRow("piece 5 starts the second column") << 5 << 750.0f << 0.0f;
    // 17 / 5 = 3 and 17 % 5 = 2, so the offsets are 3 × 750 = 2250 and 2 × 750 = 1500.
    QTest::newRow("piece 17 is column 3, row 2") << 17 << 2250.0f << 1500.0f;
    QTest::newRow("piece 29 is the bottom right corner") << 29 << 3750.0f << 3000.0f;
}

void tst_Geometry::pieceOffset()
{
    QFETCH(int, piece);
    QFETCH(float, offsetX);
    QFETCH(float, offsetY);
    // PieceOffset() takes the piece size from cell 0, so the size has to be set before the call.
    form->Picture2(0).SetWidth(750);
    form->Picture2(0).SetHeight(750);
    form->PieceIndex = static_cast<qint16>(piece);
    form->PieceOffset();
    QCOMPARE(form->OffsetX, offsetX);
    QCOMPARE(form->OffsetY, offsetY);
}

void tst_Geometry::pieceSizeFromThePicture_data()
{
    QTest::addColumn<float>("pictureWidth");
    QTest::addColumn<float>("pictureHeight");
    QTest::addColumn<float>("cellWidth");
    QTest::addColumn<float>("cellHeight");

    QTest::newRow("the shipped 4500 × 3750 picture") << 4500.0f << 3750.0f << 750.0f << 750.0f;
    // 4503 is 6 × 750 with 3 left over, and 3754 is 5 × 750 with 4 left over.
    QTest::newRow("a 4503 × 3754 picture drops the remainders")
        << 4503.0f << 3754.0f << 750.0f << 750.0f;
    QTest::newRow("a width of 4502.5 converts to 4502") << 4502.5f << 3750.0f << 750.0f << 750.0f;
    // The half goes to the even number, and 4506 / 6 is exactly 751. Cutting it to 4505 would give
    // 750.
    QTest::newRow("a width of 4505.5 converts to 4506") << 4505.5f << 3750.0f << 751.0f << 750.0f;
}

void tst_Geometry::pieceSizeFromThePicture()
{
    QFETCH(float, pictureWidth);
    QFETCH(float, pictureHeight);
    QFETCH(float, cellWidth);
    QFETCH(float, cellHeight);
    form->Picture1.SetWidth(pictureWidth);
    form->Picture1.SetHeight(pictureHeight);
    form->BuildBoard();
    QCOMPARE(form->Picture2(0).Width(), cellWidth);
    QCOMPARE(form->Picture2(0).Height(), cellHeight);
    // The loaded cells copy that size, and the last one ends where whole pieces end.
    QCOMPARE(form->Picture2(29).Width(), cellWidth);
    // Cell 29 is in column 5, so its right edge is six widths from the board's left edge at 2280:
    // with 751 that is 6786.
    QCOMPARE(form->Picture2(29).Left() + cellWidth, 2280.0f + 6 * cellWidth);
    QCOMPARE(form->Picture2(29).Top() + cellHeight, 480.0f + 5 * cellHeight);
}

void tst_Geometry::cellsTileThePicture()
{
    const float columns[] = { 2280, 3030, 3780, 4530, 5280, 6030 };
    const float rows[] = { 480, 1230, 1980, 2730, 3480 };
    form->Form_Load();
    for (qint16 i = 0; i <= 29; ++i) {
        const formrt::PictureBox &cell = form->Picture2(i);
        QCOMPARE(cell.Left(), columns[i / 5]);
        QCOMPARE(cell.Top(), rows[i % 5]);
        QCOMPARE(cell.Width(), 750.0f);
        QCOMPARE(cell.Height(), 750.0f);
        // The widget is placed in pixels, 15 twips to each: 2280 / 15 = 152, 480 / 15 = 32 and 750
        // / 15 = 50.
        QCOMPARE(cell.widget()->geometry(), QRect(152 + (i / 5) * 50, 32 + (i % 5) * 50, 50, 50));
    }
    // Picture1 itself is never moved.
    QCOMPARE(form->Picture1.Left(), 2280.0f);
    QCOMPARE(form->Picture1.Top(), 480.0f);
}

void tst_Geometry::traySlotsStandInTheBoardRows_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("after start-up") << false;
    QTest::newRow("after a reset") << true;
}

void tst_Geometry::traySlotsStandInTheBoardRows()
{
    QFETCH(bool, reset);
    form->Form_Load();
    if (reset)
        form->Command1_Click(0);
    // Columns are 720 apart but slots are 750 wide, so neighbours within a tray overlap by 30
    // twips.
    const float columns[] = { 0, 720, 1440, 6960, 7680, 8400 };
    for (qint16 i = 0; i <= 29; ++i) {
        const formrt::PictureBox &slot = form->Picture3(i);
        QCOMPARE(slot.Top(), form->Picture2(i).Top());
        QCOMPARE(slot.Left(), columns[i / 5]);
        QCOMPARE(slot.Width(), 750.0f);
        QCOMPARE(slot.Height(), 750.0f);
    }
    // Tray slot 17 stands level with board cell 17.
    QCOMPARE(form->Picture3(17).Left(), 6960.0f);
    QCOMPARE(form->Picture3(17).Top(), 1980.0f);
}

void tst_Geometry::pieceOffsetRaisesBeforeStoring()
{
    // Piece 29 is in column 5, and five times the largest float overflows. The -1 in both offsets
    // is a value no piece yields, so finding it afterwards shows that neither was stored before
    // the error.
    form->Picture2(0).SetWidth(std::numeric_limits<float>::max());
    form->PieceIndex = 29;
    form->OffsetX = -1;
    form->OffsetY = -1;
    QVERIFY_THROWS_EXCEPTION(formrt::RuntimeError, form->PieceOffset());
    QCOMPARE(form->OffsetX, -1.0f);
    QCOMPARE(form->OffsetY, -1.0f);
}

QTEST_MAIN(tst_Geometry)
#include "tst_geometry.moc"
