// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The window as a screen reader sees it through Qt's accessibility: every control's role, name,
// description and states, and the events that tell of a change. The offscreen platform has no
// screen reader to switch accessibility on, so the test switches it on through Qt's platform
// interface, as a screen reader's arrival does on the desktop.

#include "tests/form_fixture.h"

#include "app/picture_opener.h"
#include "runtime/accessibility.h"
#include "runtime/command_button.h"
#include "runtime/label.h"
#include "runtime/list_box.h"
#include "runtime/picture_box.h"
#include "runtime/text_box.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// An accessibility event as the screen reader receives it: what happened, to which object,
// and the text it carries, if any.
struct Seen
{
    QAccessible::Event type;
    QPointer<QObject> object;
    QString text;
};

QList<Seen> seen;

void record(QAccessibleEvent *event)
{
    Seen entry { event->type(), event->object(), {} };
    // A notification shown carries its text in its name.
    QAccessibleInterface *face = event->accessibleInterface();
    if (event->type() == QAccessible::ObjectShow && face
        && face->role() == QAccessible::Notification)
        entry.text = face->text(QAccessible::Name);
    else if (event->type() == QAccessible::TextInserted)
        entry.text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
    else if (event->type() == QAccessible::TextUpdated)
        entry.text = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    else if (event->type() == QAccessible::Announcement)
        entry.text = static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#endif
    seen << entry;
}

// The sentences that a screen reader was asked to say, wherever the focus is: announcements
// where Qt has them, notifications shown elsewhere.
QStringList told()
{
    QStringList sentences;
    for (const Seen &entry : seen) {
        const bool said =
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            entry.type == QAccessible::Announcement;
#else
            entry.type == QAccessible::ObjectShow && !entry.text.isNull();
#endif
        if (said)
            sentences << entry.text;
    }
    return sentences;
}

bool sawEvent(QAccessible::Event type, const QObject *object)
{
    return std::any_of(seen.cbegin(), seen.cend(),
        [&](const Seen &entry) { return entry.type == type && entry.object == object; });
}

QAccessibleInterface *accessible(const formrt::Control &control)
{
    return QAccessible::queryAccessibleInterface(control.widget());
}

QString name(const formrt::Control &control)
{
    return accessible(control)->text(QAccessible::Name);
}

QString description(const formrt::Control &control)
{
    return accessible(control)->text(QAccessible::Description);
}

QAccessible::State state(const formrt::Control &control)
{
    return accessible(control)->state();
}

// The role that each kind of control is announced in.
QAccessible::Role expectedRole(const formrt::Control &control)
{
    if (dynamic_cast<const formrt::PictureBox *>(&control))
        return QAccessible::Graphic;
    if (dynamic_cast<const formrt::CommandButton *>(&control))
        return QAccessible::Button;
    if (dynamic_cast<const formrt::TextBox *>(&control))
        return QAccessible::EditableText;
    if (dynamic_cast<const formrt::Label *>(&control))
        return QAccessible::StaticText;
    if (dynamic_cast<const formrt::ListBox *>(&control))
        return QAccessible::List;
    return QAccessible::NoRole;
}

// How a mouse drag of piece 4 ends.
enum class MouseEnd {
    InPlace,
    OnTheTitle,
    OutsideTheWindow,
    Escape,
    RightButton,
    WrongCell,
    OwnCell
};

// Stands for a screen reader's filter on the application, which Qt's accessibility installs
// when a screen reader comes: it sees every key first and keeps the ones it has commands for.
class ScreenReaderKeys : public QObject
{
public:
    explicit ScreenReaderKeys(QList<int> kept) : m_kept(std::move(kept))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    QList<int> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        seen << key;
        return m_kept.contains(key);
    }

private:
    QList<int> m_kept;
};

} // namespace

Q_DECLARE_METATYPE(MouseEnd)

class tst_Accessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { form.reset(); }

    void everyControlHasARoleAndAName();
    void namesTellWhatTheControlsShow();
    void windowListsTheSlotsCellsAndButton();
    void dropAndNewDealAreReflected();
    void keyboardFocusIsReported();
    void keyboardDropIsReflected();
    void slotsAndCellsOfferTheirActions();
    void outlineIsNoObjectOfItsOwn();
    void successTextIsAnnounced();
    void everyMomentOfTheDragIsTold();
    void wholePictureIsTold();
    void newPictureIsTold();
    void mouseDragIsTold_data();
    void mouseDragIsTold();
    void screenReaderHasTheKeysFirst();
    void keypadIsTheScreenReadersDuringACarry_data();
    void keypadIsTheScreenReadersDuringACarry();
    void hiddenControlsAreNoObjectsOfTheWindow();
    void textPanelIsReadAtAnyOffset();
    void laterMovesNeverComeBeforeEarlierOnes();
    void bridgeLinesAreHeldBack();
    void resetIsToldWithoutAFlood_data();
    void resetIsToldWithoutAFlood();
    void newWidgetAtAGoneWidgetsAddressHasNothingOfIt();
    void screenReaderComingLaterHearsOfChanges();

private:
    std::unique_ptr<TestForm> form;
};

void tst_Accessibility::initTestCase()
{
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    QVERIFY(platform && platform->accessibility());
    platform->accessibility()->setActive(true);
    QVERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(record);
}

void tst_Accessibility::init()
{
    form = std::make_unique<TestForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    // A screen reader that has read the whole window, as one does when the player goes through
    // it: it is told of every change of what it read.
    for (const formrt::Control *control : form->tabOrder()) {
        name(*control);
        description(*control);
    }
    seen.clear();
}

void tst_Accessibility::everyControlHasARoleAndAName()
{
    for (const formrt::Control *control : form->tabOrder()) {
        QAccessibleInterface *face = accessible(*control);
        QVERIFY2(face && face->isValid(), qPrintable(control->codeName()));
        QCOMPARE(face->role(), expectedRole(*control));
        QVERIFY2(!face->text(QAccessible::Name).isEmpty(), qPrintable(control->codeName()));
        // Hidden controls are there, and say so.
        QCOMPARE(face->state().invisible, !control->Visible());
    }
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form->window());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), form->Caption());
}

void tst_Accessibility::namesTellWhatTheControlsShow()
{
    for (qint16 j = 0; j < 30; ++j) {
        const formrt::PictureBox &slot = form->Picture3(j);
        QCOMPARE(name(slot), QStringLiteral("Парче ") + slot.Tag());
        // The name carries the number, so the tooltip does not come again as description.
        QCOMPARE(description(slot), QString());
        QVERIFY(state(slot).focusable);
    }
    for (qint16 i = 0; i < 30; ++i) {
        const formrt::PictureBox &cell = form->Picture2(i);
        QCOMPARE(name(cell), QStringLiteral("Клетка %1").arg(i));
        QCOMPARE(description(cell), QStringLiteral("празна"));
        QVERIFY(state(cell).focusable);
    }
    QCOMPARE(name(form->Command1(0)), QStringLiteral("Изчисти"));
    QCOMPARE(name(form->Label1(0)), QStringLiteral("ИТ - пъзел, drag and drop"));
    QCOMPARE(name(form->Text1(0)), QStringLiteral("Текст"));
    QCOMPARE(name(form->Picture1), QStringLiteral("Картина"));
    // The text panel gives its text, as shown, and cannot be written in.
    QAccessibleInterface *panel = accessible(form->Text1(0));
    QCOMPARE(panel->text(QAccessible::Value),
        form->Text1(0).Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(panel->textInterface());
    QVERIFY(panel->state().readOnly);
}

void tst_Accessibility::windowListsTheSlotsCellsAndButton()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form->window());
    QStringList names;
    for (int k = 0; k < window->childCount(); ++k) {
        QAccessibleInterface *child = window->child(k);
        QCOMPARE(child->parent()->object(), form->window());
        names << child->text(QAccessible::Name);
    }
    for (int n = 0; n < 30; ++n) {
        QCOMPARE(names.count(QStringLiteral("Парче %1").arg(n)), 1);
        QCOMPARE(names.count(QStringLiteral("Клетка %1").arg(n)), 1);
    }
    QCOMPARE(names.count(QStringLiteral("Изчисти")), 1);
}

void tst_Accessibility::dropAndNewDealAreReflected()
{
    // A wrong drop changes nothing a screen reader reads.
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    formrt::PictureBox &slot = form->slotOf(8);
    form->Picture2.raiseDragDrop(9, slot, 375, 375);
    QVERIFY(!state(slot).invisible);
    QCOMPARE(description(form->Picture2(9)), QStringLiteral("празна"));
    QVERIFY(!sawEvent(QAccessible::DescriptionChanged, form->Picture2(9).widget()));

    // The right one: the slot leaves the tray and the cell is filled. The cell with the focus
    // is told of its change, as a screen reader presents it anew; any other is read as it is
    // when the player comes to it.
    form->Picture2(8).widget()->setFocus(Qt::TabFocusReason);
    form->place(8);
    QVERIFY(state(slot).invisible);
    QCOMPARE(description(form->Picture2(8)), QStringLiteral("попълнена"));
    QVERIFY(sawEvent(QAccessible::ObjectHide, slot.widget()));
    QVERIFY(sawEvent(QAccessible::DescriptionChanged, form->Picture2(8).widget()));
    form->place(0);
    QCOMPARE(description(form->Picture2(0)), QStringLiteral("попълнена"));
    QVERIFY(!sawEvent(QAccessible::DescriptionChanged, form->Picture2(0).widget()));

    // A new deal: every slot is named after the piece it shows now, and the board is empty.
    const QStringList before = form->trayTags();
    QTest::mouseClick(form->Command1(0).widget(), Qt::LeftButton);
    QVERIFY(form->trayTags() != before);
    for (qint16 j = 0; j < 30; ++j) {
        const formrt::PictureBox &box = form->Picture3(j);
        QCOMPARE(name(box), QStringLiteral("Парче ") + box.Tag());
        QVERIFY(!state(box).invisible);
    }
    for (qint16 i = 0; i < 30; ++i)
        QCOMPARE(description(form->Picture2(i)), QStringLiteral("празна"));
}

void tst_Accessibility::keyboardFocusIsReported()
{
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    formrt::PictureBox &slot = form->Picture3(3);
    slot.widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slot.widget(), Qt::Key_Right);
    formrt::PictureBox &next = form->Picture3(8);
    QVERIFY(state(next).focused);
    QVERIFY(!state(slot).focused);
    QVERIFY(sawEvent(QAccessible::Focus, next.widget()));
}

void tst_Accessibility::keyboardDropIsReflected()
{
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    // Slot 5 stands in the left tray's top row: the pick-up puts the focus on cell 0, a screen
    // reader's way of telling where the piece is held.
    formrt::PictureBox &slot = form->Picture3(5);
    const int piece = slot.Tag().toInt();
    slot.widget()->setFocus(Qt::TabFocusReason);
    seen.clear();
    QTest::keyClick(slot.widget(), Qt::Key_Space);
    formrt::PictureBox &start = form->Picture2(0);
    QVERIFY(state(start).focused);
    QVERIFY(sawEvent(QAccessible::Focus, start.widget()));
    QCOMPARE(name(start), QStringLiteral("Клетка 0"));

    for (int column = 0; column < piece / 5; ++column)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    for (int row = 0; row < piece % 5; ++row)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    formrt::PictureBox &cell = form->Picture2(static_cast<qint16>(piece));
    QVERIFY(state(cell).focused);
    QCOMPARE(description(cell), QStringLiteral("празна"));

    seen.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(description(cell), QStringLiteral("попълнена"));
    QVERIFY(sawEvent(QAccessible::DescriptionChanged, cell.widget()));
    QVERIFY(state(slot).invisible);
    // The focus, and the screen reader, go on to the next slot in the tray.
    formrt::PictureBox &next = form->Picture3(6);
    QVERIFY(state(next).focused);
    QVERIFY(sawEvent(QAccessible::Focus, next.widget()));
}

void tst_Accessibility::slotsAndCellsOfferTheirActions()
{
    // A slot can be picked up and a cell dropped on, both with Space; a screen reader may also
    // have them do it.
    const QString pickUp = QStringLiteral("вземи");
    const QString drop = QStringLiteral("пусни");
    formrt::PictureBox &slot = form->slotOf(4);
    formrt::PictureBox &cell = form->Picture2(4);
    QAccessibleActionInterface *slotActions = accessible(slot)->actionInterface();
    QAccessibleActionInterface *cellActions = accessible(cell)->actionInterface();
    QVERIFY(slotActions && cellActions);
    QVERIFY2(slotActions->actionNames().contains(pickUp),
        qPrintable(slotActions->actionNames().join(u',')));
    QVERIFY(!slotActions->actionNames().contains(drop));
    QVERIFY2(cellActions->actionNames().contains(drop),
        qPrintable(cellActions->actionNames().join(u',')));
    QVERIFY(!cellActions->actionNames().contains(pickUp));
    QCOMPARE(slotActions->keyBindingsForAction(pickUp), QStringList { QStringLiteral("Space") });
    QCOMPARE(cellActions->keyBindingsForAction(drop), QStringList { QStringLiteral("Space") });

    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    slotActions->doAction(pickUp);
    QVERIFY(form->dragOutline());
    QVERIFY(slot.Visible());
    cellActions->doAction(drop);
    QVERIFY(!slot.Visible());
    QCOMPARE(description(cell), QStringLiteral("попълнена"));
    QCOMPARE(form->dragOutline(), nullptr);
    // A slot that has left the tray offers nothing to pick up.
    QVERIFY(!accessible(slot)->actionInterface()->actionNames().contains(pickUp));
}

void tst_Accessibility::outlineIsNoObjectOfItsOwn()
{
    // While a piece is carried, the window's objects are its controls, as before the pick-up.
    // (What tells a screen reader of the pick-up may join them, as notifications in a status
    // bar.)
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form->window());
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    form->Picture3(0).widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Picture3(0).widget(), Qt::Key_Space);
    QVERIFY(form->dragOutline());
    int controls = 0;
    for (int k = 0; k < window->childCount(); ++k) {
        QAccessibleInterface *child = window->child(k);
        QObject *object = child->object();
        if (child->role() != QAccessible::StatusBar) {
            QVERIFY2(
                form->controlOf(static_cast<QWidget *>(object)), qPrintable(object->objectName()));
            ++controls;
        }
        QCOMPARE(window->indexOfChild(child), k);
    }
    const std::vector<formrt::Control *> order = form->tabOrder();
    QCOMPARE(controls,
        std::count_if(order.cbegin(), order.cend(),
            [](const formrt::Control *control) { return control->Visible(); }));
    QCOMPARE(window->indexOfChild(
                 QAccessible::queryAccessibleInterface(const_cast<QWidget *>(form->dragOutline()))),
        -1);
}

void tst_Accessibility::successTextIsAnnounced()
{
    for (int piece = 0; piece < 29; ++piece)
        form->place(piece);
    QObject *panel = form->Text1(0).widget();
    const auto textShown = [&] {
        return std::any_of(seen.cbegin(), seen.cend(), [&](const Seen &entry) {
            return entry.object == panel && entry.text.contains(SuccessText)
                && (entry.type == QAccessible::TextInserted
                    || entry.type == QAccessible::TextUpdated);
        });
    };
    QVERIFY(!textShown());
    form->place(29);
    QCOMPARE(form->Text1(0).Text(), SuccessText);
    QVERIFY(textShown());
    QCOMPARE(accessible(form->Text1(0))->text(QAccessible::Value), SuccessText);
    // The text is also said aloud, wherever the focus is, once the drop is over.
    QTRY_COMPARE(told().count(SuccessText), 1);
}

void tst_Accessibility::everyMomentOfTheDragIsTold()
{
    // Played from the keyboard, each moment is told in a sentence of its own, after the focus
    // has moved, without the player moving it: the pick-up, the put-back, a refused drop, a
    // taken one, the last one and a new deal.
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    for (int piece = 0; piece < 30; ++piece) {
        if (piece != 12 && piece != 3)
            form->place(piece);
    }
    const auto keys = [](QList<Qt::Key> pressed) {
        seen.clear();
        for (const Qt::Key k : pressed)
            QTest::keyClick(QApplication::focusWidget(), k);
        return told();
    };
    // The arrow keys from one cell to another, and the cell that a slot's pick-up covers first.
    const auto path = [](int from, int to) {
        QList<Qt::Key> arrows;
        for (int column = from / 5; column != to / 5; column += column < to / 5 ? 1 : -1)
            arrows << (column < to / 5 ? Qt::Key_Right : Qt::Key_Left);
        for (int row = from % 5; row != to % 5; row += row < to % 5 ? 1 : -1)
            arrows << (row < to % 5 ? Qt::Key_Down : Qt::Key_Up);
        return arrows;
    };
    const auto firstCell = [](const formrt::PictureBox &box) {
        return box.Index() < 15 ? box.Index() % 5 : 25 + box.Index() % 5;
    };
    formrt::PictureBox &slot = form->slotOf(12);
    slot.widget()->setFocus(Qt::TabFocusReason);
    // Picked up over the first cell in the slot's row, then put back.
    const int first = firstCell(slot);
    QCOMPARE(keys({ Qt::Key_Space }), QStringList { QStringLiteral("Взето е парче 12") });
    QCOMPARE(keys({ Qt::Key_Escape }), QStringList { QStringLiteral("Парче 12 е върнато") });
    QVERIFY(state(slot).focused);
    // Dropped where it does not belong, and kept in hand.
    keys({ Qt::Key_Space });
    QCOMPARE(keys({ Qt::Key_Space }),
        QStringList { QStringLiteral("Парче 12 не е за клетка %1").arg(first) });
    QVERIFY(form->dragOutline());
    // Carried on to its own cell, cell 12, and dropped there.
    keys(path(first, 12));
    QCOMPARE(keys({ Qt::Key_Space }), QStringList { QStringLiteral("Парче 12 е в клетка 12") });
    QVERIFY(!slot.Visible());
    // The last piece: the success text too.
    formrt::PictureBox &last = form->slotOf(3);
    last.widget()->setFocus(Qt::TabFocusReason);
    keys({ Qt::Key_Space });
    keys(path(firstCell(last), 3));
    QCOMPARE(keys({ Qt::Key_Space }),
        (QStringList { QStringLiteral("Парче 3 е в клетка 3"), SuccessText }));
    // The clear button, pressed with Space.
    QCOMPARE(QApplication::focusWidget(), form->Command1(0).widget());
    QCOMPARE(keys({ Qt::Key_Space }), QStringList { QStringLiteral("Нова подредба на парчетата") });
}

void tst_Accessibility::wholePictureIsTold()
{
    // The key H (43, as X and Wayland number it) shows the whole picture and hides it again,
    // during a carry too, which goes on.
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    form->slotOf(4).widget()->setFocus(Qt::TabFocusReason);
    const auto h = [] {
        seen.clear();
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QKeyEvent key(type, Qt::Key_H, Qt::NoModifier, 43, 0, 0, QStringLiteral("h"));
            QCoreApplication::sendEvent(QApplication::focusWidget(), &key);
        }
        return told();
    };
    QCOMPARE(h(), QStringList { QStringLiteral("Картината е показана") });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(h(), QStringList { QStringLiteral("Картината е скрита") });
    QVERIFY(form->dragOutline());
}

void tst_Accessibility::newPictureIsTold()
{
    // A picture of the player's own is told by its file's name, and then the new deal.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("кораб в буря.png"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "PNG"));
    PictureOpener opener(*form);
    seen.clear();
    opener.open(QFile::encodeName(path));
    QTRY_COMPARE(told(),
        (QStringList { QStringLiteral("Нова картина: кораб в буря.png"),
            QStringLiteral("Нова подредба на парчетата") }));
}

void tst_Accessibility::mouseDragIsTold_data()
{
    QTest::addColumn<MouseEnd>("end");
    QTest::addColumn<QStringList>("heard");
    const QString pickedUp = QStringLiteral("Взето е парче 4");
    const QString putBack = QStringLiteral("Парче 4 е върнато");
    QTest::newRow("a click without a move")
        << MouseEnd::InPlace << QStringList { pickedUp, putBack };
    QTest::newRow("let go over the title")
        << MouseEnd::OnTheTitle << QStringList { pickedUp, putBack };
    QTest::newRow("let go outside the window")
        << MouseEnd::OutsideTheWindow << QStringList { pickedUp, putBack };
    QTest::newRow("Escape with the button held")
        << MouseEnd::Escape << QStringList { pickedUp, putBack };
    QTest::newRow("the right button pressed too")
        << MouseEnd::RightButton << QStringList { pickedUp, putBack };
    QTest::newRow("dropped on another cell")
        << MouseEnd::WrongCell
        << QStringList { pickedUp, QStringLiteral("Парче 4 не е за клетка 9") };
    QTest::newRow("dropped on its own cell")
        << MouseEnd::OwnCell << QStringList { pickedUp, QStringLiteral("Парче 4 е в клетка 4") };
}

void tst_Accessibility::mouseDragIsTold()
{
    // A player at the mouse hears the drag as one at the keys does: the pick-up at the press,
    // and how the drag ended, wherever it ends.
    QFETCH(MouseEnd, end);
    QFETCH(QStringList, heard);
    QWindow *screen = form->window()->windowHandle();
    const QPoint from = form->slotOf(4).widget()->geometry().center();
    const auto cell = [&](qint16 i) { return form->Picture2(i).widget()->geometry().center(); };
    QPoint to = from;
    switch (end) {
    case MouseEnd::InPlace:
        break;
    case MouseEnd::OnTheTitle:
        to = form->Label1(0).widget()->geometry().center();
        break;
    case MouseEnd::OutsideTheWindow:
        to = QPoint(form->window()->width() + 40, form->window()->height() / 2);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside target window"));
        break;
    case MouseEnd::WrongCell:
        to = cell(9);
        break;
    case MouseEnd::OwnCell:
        to = cell(4);
        break;
    case MouseEnd::Escape:
    case MouseEnd::RightButton:
        to = cell(12);
        break;
    }
    QTest::mousePress(screen, Qt::LeftButton, {}, from);
    if (end != MouseEnd::InPlace && end != MouseEnd::OutsideTheWindow)
        QTest::mouseMove(screen, to);
    QCOMPARE(told(), QStringList { heard.first() });
    if (end == MouseEnd::Escape) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form->window(),
            Qt::Key_Escape);
    } else if (end == MouseEnd::RightButton) {
        QTest::mousePress(screen, Qt::RightButton, Qt::NoModifier, to);
        QTest::mouseRelease(screen, Qt::RightButton, Qt::NoModifier, to);
    }
    QTest::mouseRelease(screen, Qt::LeftButton, {}, to);
    QCOMPARE(told(), heard);
    QCOMPARE(form->dragOutline(), nullptr);
}

void tst_Accessibility::screenReaderHasTheKeysFirst()
{
    // During a carry every key still reaches the screen reader, and what it keeps for itself
    // neither drops nor moves the piece; the keys it leaves carry and drop as ever.
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    formrt::PictureBox &slot = form->Picture3(5);
    slot.widget()->setFocus(Qt::TabFocusReason);
    ScreenReaderKeys reader({ Qt::Key_Return, Qt::Key_H });
    QTest::keyClick(slot.widget(), Qt::Key_Space);
    QVERIFY(form->dragOutline());
    const QList<int> kept { Qt::Key_Return, Qt::Key_H };
    for (const int key : kept)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(form->dragOutline());
    QCOMPARE(QApplication::focusWidget(), form->Picture2(0).widget());
    QVERIFY(slot.Visible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), form->Picture2(5).widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(form->dragOutline(), nullptr);
    QCOMPARE(reader.seen,
        (QList<int> { Qt::Key_Space, Qt::Key_Return, Qt::Key_H, Qt::Key_Right, Qt::Key_Escape }));
}

void tst_Accessibility::keypadIsTheScreenReadersDuringACarry_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("the keypad's Enter, \"where am I\"") << int(Qt::Key_Enter);
    QTest::newRow("the keypad's arrow up, a review key") << int(Qt::Key_Up);
    QTest::newRow("the keypad's 5, KP_Begin") << int(Qt::Key_Clear);
}

void tst_Accessibility::keypadIsTheScreenReadersDuringACarry()
{
    // Keypad keys that a screen reader leaves to the window neither drop the carried piece on
    // the cell it covers, its own cell here, nor move it, nor reach the cell.
    QFETCH(int, key);
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    formrt::PictureBox &slot = form->Picture3(5);
    const int piece = slot.Tag().toInt();
    slot.widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slot.widget(), Qt::Key_Space);
    for (int column = 0; column < piece / 5; ++column)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    for (int row = 0; row < piece % 5; ++row)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QWidget *own = form->Picture2(static_cast<qint16>(piece)).widget();
    QCOMPARE(QApplication::focusWidget(), own);
    seen.clear();
    QTest::keyClick(own, Qt::Key(key), Qt::KeypadModifier);
    QVERIFY(form->dragOutline());
    QCOMPARE(QApplication::focusWidget(), own);
    QVERIFY(slot.Visible());
    QCOMPARE(told(), QStringList());
    // Space, as ever, drops it.
    QTest::keyClick(own, Qt::Key_Space);
    QVERIFY(!slot.Visible());
}

void tst_Accessibility::hiddenControlsAreNoObjectsOfTheWindow()
{
    // What the window does not show is not among its objects, so that a screen reader reading
    // the window through never reaches it: the hidden note, the work lists, the hidden picture,
    // and a slot once its piece has left the tray, until a new deal shows it again.
    form->place(8);
    const formrt::PictureBox &placed = form->slotOf(8);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form->window());
    const auto isObjectOfTheWindow = [&](const formrt::Control &control) {
        for (int k = 0; k < window->childCount(); ++k) {
            if (window->child(k)->object() == control.widget())
                return true;
        }
        return false;
    };
    const QList<const formrt::Control *> hidden { &form->Text1(1), &form->List2(0), &form->List2(1),
        &form->List2(2), &form->Picture1, &placed };
    for (const formrt::Control *control : hidden)
        QVERIFY2(!isObjectOfTheWindow(*control), qPrintable(control->codeName()));
    QVERIFY(isObjectOfTheWindow(form->Text1(0)));
    // The hidden note still answers for itself, if asked directly.
    const QString note =
        form->Text1(1).Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(accessible(form->Text1(1))->text(QAccessible::Value), note);
    QVERIFY(note.startsWith(QStringLiteral("Пъзел от 30 части")));

    QTest::mouseClick(form->Command1(0).widget(), Qt::LeftButton);
    QVERIFY(isObjectOfTheWindow(placed));
}

void tst_Accessibility::textPanelIsReadAtAnyOffset()
{
    // A screen reader reads the text panel as it shows it, and may ask for offsets of a text
    // that has just become shorter, past its end: it gets what lies within the text, and the
    // panel's cursor is never set outside it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QTextCursor")));
    for (int piece = 0; piece < 30; ++piece)
        form->place(piece);
    QAccessibleInterface *panel = accessible(form->Text1(0));
    QAccessibleTextInterface *text = panel->textInterface();
    QVERIFY(text);
    QCOMPARE(panel->role(), QAccessible::EditableText);
    QVERIFY(panel->state().readOnly && panel->state().multiLine);
    const int count = int(SuccessText.size());
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(text->text(0, count), SuccessText);
    QCOMPARE(text->text(0, 1181), SuccessText);
    int start = -1;
    int end = -1;
    QCOMPARE(
        text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), QStringLiteral("Правилно"));
    QCOMPARE(text->textAfterOffset(0, QAccessible::WordBoundary, &start, &end),
        QStringLiteral("подреден"));
    QCOMPARE(text->textAtOffset(1181, QAccessible::LineBoundary, &start, &end), SuccessText);
    QCOMPARE(text->textBeforeOffset(0, QAccessible::CharBoundary, &start, &end), QString());
    QCOMPARE(text->textAfterOffset(1181, QAccessible::CharBoundary, &start, &end), QString());
    text->attributes(1181, &start, &end);
    QCOMPARE(end, count);
    QVERIFY(text->characterRect(1181).isValid());
    text->setCursorPosition(1181);
    QCOMPARE(text->cursorPosition(), count);
    text->setSelection(0, 9, 1181);
    QCOMPARE(text->text(9, 17), QStringLiteral("подреден"));
    text->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(9, count));
    text->scrollToSubstring(1181, 1200);
    QCOMPARE(panel->text(QAccessible::Value), SuccessText);
}

void tst_Accessibility::laterMovesNeverComeBeforeEarlierOnes()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QSKIP("Qt's announcements carry their texts themselves");
#else
    // A screen reader behind the player reads a notification with the name it has when it comes
    // to it: the sentences of ten quick moves go to ten notifications, so that one read late
    // still says its own sentence, in its place.
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    formrt::PictureBox &slot = form->slotOf(12);
    slot.widget()->setFocus(Qt::TabFocusReason);
    QList<QObject *> shown;
    for (int move = 0; move < 10; ++move)
        QTest::keyClick(QApplication::focusWidget(), move % 2 ? Qt::Key_Escape : Qt::Key_Space);
    for (const Seen &entry : seen) {
        if (entry.type == QAccessible::ObjectShow && !entry.text.isNull()
            && !shown.contains(entry.object))
            shown << entry.object;
    }
    QCOMPARE(told().size(), 10);
    QCOMPARE(shown.size(), 10);
    // A notification's name follows its text without an event of its own, which would only
    // add to what a screen reader behind the player has waiting.
    QVERIFY(std::none_of(seen.cbegin(), seen.cend(), [&](const Seen &entry) {
        return entry.type == QAccessible::NameChanged && shown.contains(entry.object);
    }));
#endif
}

void tst_Accessibility::bridgeLinesAreHeldBack()
{
    // The lines that Qt's bridge to screen readers writes of its own doings never reach
    // stderr; any other line does, those of the bridge's category too.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("QSpiApplication|Subscription|AtSpiAdaptor|Could not find")));
    qWarning() << "QSpiApplication::keyEventError "
               << "org.freedesktop.DBus.Error.NoReply"
               << "Did not receive a reply.";
    qWarning("QSpiApplication::notifyKeyboardListenerCallback with no queued key called");
    const QLoggingCategory bridge("qt.accessibility.atspi");
    qCWarning(bridge) << "Subscription string not handled:" << QStringLiteral("Window:Destroy:");
    qCWarning(bridge)
        << "AtSpiAdaptor::ScrollSubstringTo doesn'take take scroll type into account.";
    qCWarning(bridge) << "AtSpiAdaptor::componentInterface does not implement"
                      << QStringLiteral("ScrollTo")
                      << QStringLiteral("/org/a11y/atspi/accessible/2147483653");
    qCWarning(bridge) << "WARNING Qt AtSpiAdaptor: Accessible invalid: "
                      << QStringLiteral("QAccessibleInterface(0x55be33c9dff0 invalid)")
                      << QStringLiteral("/org/a11y/atspi/accessible/2147483796");
    qCWarning(bridge) << "Could not find accessible on path:"
                      << QStringLiteral("/org/a11y/atspi/accessible/2147483733");
    QTest::ignoreMessage(QtWarningMsg, "Could not register the bridge");
    qCWarning(bridge, "Could not register the bridge");
    QTest::ignoreMessage(QtWarningMsg, "QSpiApplication is fine");
    qWarning("QSpiApplication is fine");
}

void tst_Accessibility::resetIsToldWithoutAFlood_data()
{
    QTest::addColumn<int>("placed");
    QTest::addColumn<bool>("carrying");
    QTest::newRow("at the start") << 0 << false;
    QTest::newRow("half way, a piece carried by keys") << 15 << true;
    QTest::newRow("after the last piece") << 30 << false;
}

void tst_Accessibility::resetIsToldWithoutAFlood()
{
    // A screen reader that gets more than 50 events at once takes them for a flood, and lets
    // go of those it thinks it can miss: the very sentences that tell of the new deal among
    // them. A new deal by the mouse, whatever the board holds and with a piece carried by keys
    // too, stays below that, and is told in full.
    QFETCH(int, placed);
    QFETCH(bool, carrying);
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    for (int piece = 0; piece < placed; ++piece)
        form->place(piece);
    QStringList heard;
    if (carrying) {
        formrt::PictureBox &slot = form->slotOf(20);
        slot.widget()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(slot.widget(), Qt::Key_Space);
        QVERIFY(form->dragOutline());
        heard << QStringLiteral("Парче 20 е върнато");
    }
    heard << QStringLiteral("Нова подредба на парчетата");
    // What the last drop says once it is over, the success text, is said before the new deal.
    QCoreApplication::processEvents();
    seen.clear();
    QTest::mouseClick(form->Command1(0).widget(), Qt::LeftButton);
    QTRY_COMPARE(told(), heard);
    QVERIFY2(seen.size() < 50, qPrintable(QString::number(seen.size())));
}

void tst_Accessibility::newWidgetAtAGoneWidgetsAddressHasNothingOfIt()
{
    // A widget given a name pattern, a role of the runtime's, and kept from screen readers' sight
    // goes; a widget made after it at the same address is a plain widget, seen by screen readers
    // among its window's objects.
    QWidget window;
    formrt::setAccessibleRole(&window, QAccessible::Window);
    auto *gone = new QWidget(&window);
    formrt::setAccessibleNamePattern(gone, QStringLiteral("Парче %1"));
    formrt::setAccessibleRole(gone, QAccessible::Graphic);
    formrt::hideFromScreenReaders(gone);
    const void *address = gone;
    delete gone;
    // The widgets made elsewhere meanwhile go once one is made there, or none is.
    QWidget *reborn = nullptr;
    std::vector<std::unique_ptr<QWidget>> elsewhere;
    for (int k = 0; k < 100 && !reborn; ++k) {
        auto made = std::make_unique<QWidget>(&window);
        if (made.get() == address)
            reborn = made.release();
        else
            elsewhere.push_back(std::move(made));
    }
    elsewhere.clear();
    if (!reborn)
        QSKIP("no new widget was made at the address of the one that went");
    reborn->show();
    QCOMPARE(formrt::accessibleNamePattern(reborn), QString());
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(reborn);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Client);
    QAccessibleInterface *windowFace = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(windowFace->role(), QAccessible::Window);
    QCOMPARE(windowFace->childCount(), 1);
    QCOMPARE(windowFace->child(0)->object(), reborn);
}

void tst_Accessibility::screenReaderComingLaterHearsOfChanges()
{
    // A screen reader that comes once the window is up hears of a change of the focused slot's
    // name, as one there from the start does.
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    form.reset();
    platform->setActive(false);
    form = std::make_unique<TestForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    formrt::PictureBox &slot = form->Picture3(3);
    slot.widget()->setFocus(Qt::TabFocusReason);
    name(slot);
    seen.clear();
    slot.SetToolTipText(QStringLiteral("31"));
    QCOMPARE(name(slot), QStringLiteral("Парче 31"));
    QVERIFY(sawEvent(QAccessible::NameChanged, slot.widget()));
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
