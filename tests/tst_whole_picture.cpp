// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/faint_piece.h"
#include "tests/form_fixture.h"

#include "runtime/conversions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace {

// The key H as X and Wayland number it, and the key beside it (J on a QWERTY keyboard).
constexpr quint32 KeyCodeOfH = 43;
constexpr quint32 KeyCodeOfJ = 44;
constexpr quint32 KeyCodeOfInsert = 118;
constexpr quint32 KeyCodeOfCapsLock = 66;

// A key pressed and let go on the focused widget, as the window system sends it.
void tap(int key, quint32 keyCode, const QString &text, Qt::KeyboardModifiers modifiers = {},
    bool repeated = false)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, keyCode, 0, 0, text, repeated);
    QCoreApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, keyCode, 0, 0, text, repeated);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
}

void pressH()
{
    tap(Qt::Key_H, KeyCodeOfH, QStringLiteral("h"));
}

// The drawing area of a picture box as the box paints it now.
QImage drawingArea(const formrt::PictureBox &box)
{
    return box.widget()->grab(box.contentsArea()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The whole picture at a glance: the key H shows it faintly in the empty cells and hides it.
class tst_WholePicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { form.reset(); }

    void hShowsThePictureInTheEmptyCells_data();
    void hShowsThePictureInTheEmptyCells();
    void hActsWhereThePlayerPlays_data();
    void hActsWhereThePlayerPlays();
    void aCarryGoesOnAndADropWorks();
    void staysShownThroughANewDeal();

private:
    // The slot that holds piece n now.
    formrt::PictureBox &slotOf(int n) const;
    // Whether an empty cell shows its faint piece: by default cell 12, inside the board, which
    // neither the focus nor the first cover of a carry reaches in these tests.
    bool cellShowsItsPiece(qint16 cell = 12) const
    {
        return drawingArea(form->Picture2(cell))
            == faintPiece(picture, cell, plainCell.pixel(20, 20));
    }

    std::unique_ptr<TestForm> form;
    QImage picture;
    QImage plainCell;
};

void tst_WholePicture::init()
{
    form = std::make_unique<TestForm>();
    form->Show();
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    picture = form->Picture1.Picture().image().convertToFormat(QImage::Format_RGB32);
    plainCell = drawingArea(form->Picture2(1));
    slotOf(0).widget()->setFocus(Qt::TabFocusReason);
}

formrt::PictureBox &tst_WholePicture::slotOf(int n) const
{
    for (qint16 j = 0; j < 30; ++j) {
        if (formrt::Val(form->Picture3(j).Tag()) == n)
            return form->Picture3(j);
    }
    qFatal("no slot holds piece %d", n);
}

void tst_WholePicture::hShowsThePictureInTheEmptyCells_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shows");
    QTest::newRow("H") << int(Qt::Key_H) << KeyCodeOfH << QStringLiteral("h") << true;
    QTest::newRow("Bulgarian: the key that types г")
        << 0x0413 << KeyCodeOfH << QStringLiteral("г") << true;
    QTest::newRow("Bulgarian phonetic: the key that types х")
        << 0x0425 << KeyCodeOfH << QStringLiteral("х") << true;
    QTest::newRow("a layout with H on another key")
        << int(Qt::Key_H) << KeyCodeOfJ << QStringLiteral("h") << false;
}

void tst_WholePicture::hShowsThePictureInTheEmptyCells()
{
    QFETCH(int, key);
    QFETCH(quint32, keyCode);
    QFETCH(QString, text);
    QFETCH(bool, shows);
    // Piece 0 is placed first: a placed piece stays as it is.
    form->Picture2.raiseDragDrop(0, slotOf(0), 0, 0);
    slotOf(2).widget()->setFocus(Qt::TabFocusReason);
    const QImage placed = drawingArea(form->Picture2(0));
    QCOMPARE(drawingArea(form->Picture2(1)), plainCell);

    tap(key, keyCode, text);
    QCOMPARE(cellShowsItsPiece(), shows);
    if (!shows)
        return;
    for (qint16 i = 1; i < 30; ++i)
        QCOMPARE(drawingArea(form->Picture2(i)), faintPiece(picture, i, plainCell.pixel(20, 20)));
    QCOMPARE(drawingArea(form->Picture2(0)), placed);

    tap(key, keyCode, text);
    QCOMPARE(drawingArea(form->Picture2(1)), plainCell);
    QCOMPARE(drawingArea(form->Picture2(0)), placed);
}

void tst_WholePicture::hActsWhereThePlayerPlays_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("acts");
    struct Row
    {
        const char *name;
        const char *where;
        const char *held;
        bool acts;
    };
    for (const Row &row : {
             Row { "on a tray slot", "slot", "", true },
             Row { "on a board cell", "cell", "", true },
             Row { "on the clear button", "button", "", true },
             Row { "in the text panel", "text", "", false },
             Row { "with Insert held", "slot", "Insert", false },
             Row { "with Caps Lock held", "slot", "CapsLock", false },
             Row { "with Ctrl", "slot", "Ctrl", false },
             Row { "held down and repeated", "slot", "repeat", false },
         }) {
        QTest::newRow(row.name) << QString::fromLatin1(row.where) << QString::fromLatin1(row.held)
                                << row.acts;
    }
}

void tst_WholePicture::hActsWhereThePlayerPlays()
{
    QFETCH(QString, where);
    QFETCH(QString, held);
    QFETCH(bool, acts);
    QWidget *focus = where == u"cell" ? form->Picture2(5).widget()
        : where == u"button"          ? form->Command1(0).widget()
        : where == u"text"            ? form->Text1(0).widget()
                                      : slotOf(3).widget();
    focus->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), focus);
    const auto readerKey = [&](QEvent::Type type) {
        const bool insert = held == u"Insert";
        QKeyEvent event(type, insert ? Qt::Key_Insert : Qt::Key_CapsLock, Qt::NoModifier,
            insert ? KeyCodeOfInsert : KeyCodeOfCapsLock, 0, 0, QString());
        QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    if (held == u"Insert" || held == u"CapsLock")
        readerKey(QEvent::KeyPress);
    if (held == u"Ctrl")
        tap(Qt::Key_H, KeyCodeOfH, QString(), Qt::ControlModifier);
    else
        tap(Qt::Key_H, KeyCodeOfH, QStringLiteral("h"), {}, held == u"repeat");
    QCOMPARE(cellShowsItsPiece(), acts);
    QCOMPARE(QApplication::focusWidget(), focus);
    if (held == u"Insert" || held == u"CapsLock") {
        // Let go, the key no longer stands in the way.
        readerKey(QEvent::KeyRelease);
        pressH();
        QVERIFY(cellShowsItsPiece());
    }
}

void tst_WholePicture::aCarryGoesOnAndADropWorks()
{
    // Piece 1 picked up by keys; H shows the picture and the carry goes on.
    slotOf(1).widget()->setFocus(Qt::TabFocusReason);
    tap(Qt::Key_Space, 65, QStringLiteral(" "));
    const QWidget *outline = form->dragOutline();
    QVERIFY(outline && outline->isVisible());
    pressH();
    QVERIFY(cellShowsItsPiece());
    QVERIFY(outline->isVisible());
    // Dropped on its cell, the piece is painted there as ever, and the other cells stay faint.
    form->Picture2.raiseDragDrop(1, slotOf(1), 0, 0);
    QVERIFY(!slotOf(1).Visible());
    QCOMPARE(form->Picture2(1).canvas().convertToFormat(QImage::Format_RGB32),
        picture.copy(0, 50, 46, 46));
    QVERIFY(cellShowsItsPiece());
}

void tst_WholePicture::staysShownThroughANewDeal()
{
    pressH();
    QVERIFY(cellShowsItsPiece());
    form->Command1.raiseClick(0);
    QCoreApplication::sendPostedEvents();
    QVERIFY(cellShowsItsPiece());
    pressH();
    form->Command1.raiseClick(0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(drawingArea(form->Picture2(1)), plainCell);
}

QTEST_MAIN(tst_WholePicture)
#include "tst_whole_picture.moc"
