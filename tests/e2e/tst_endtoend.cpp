// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The built program, played from start to finish on a real display with its real input events
// and checked on the screen: the first deal; a whole game by keys, with a wrong drop and Escape
// on the way; a new deal from the clear button by keys; a wrong drop with the mouse; the drags
// that could leave the game stuck (released outside the window, ended by Escape with the button
// held, begun while a context menu opened by a held button is up); every piece onto its own
// cell with the mouse; the success text; a new deal from the clear button; and closing the
// window. The test functions run in order against the one running program, each going on from
// the screen the previous one left.
//
// The display is an X server (the default; the test runs in it on the xcb platform) or, with
// MOZARO_E2E_DISPLAY=wayland, the sway session that sway_session.sh starts, where the program
// runs on Qt's native Wayland platform and the test's own input client
// (MOZARO_WAYLAND_INPUT) drives it.
//
// With MOZARO_E2E_PICTURE naming a picture file, the program is started with that file, and the
// same game is played with its picture: every piece on the screen is checked against the cut
// that the program's runtime makes of the file.

#include "tests/e2e/live_window.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/wayland_window.h"
#include "tests/faint_piece.h"
#include "tests/window_layout.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>

namespace {

using namespace screenchecks;
using namespace windowlayout;

constexpr QRect BoardAndTrays(0, 32, 613, 250);
// A line of the panel's 16-pixel font, with the margin above it, ends this far below the top
// of the text area; the description runs over many lines, the success text over one.
constexpr int FirstLineBottom = 26;
constexpr QRect BelowFirstLine(TextArea.left(), TextArea.top() + FirstLineBottom, TextArea.width(),
    TextArea.height() - FirstLineBottom);
constexpr int MinTextColumns = 20;
constexpr QRgb ClearButtonFace = qRgb(255, 0, 0);
constexpr int DarkGrey = 96;
const char16_t *const Title = u"www.mozaro.example ИТ - drag and drop";
// The order in which the pieces are put in place is shuffled with a fixed seed, so that a
// failure comes back in the same order for the same deal.
constexpr unsigned DropOrderSeed = 2026;
// The Tab stops from the text panel, which has the focus at start-up, to the first tray slot:
// the 30 cells and the clear button.
constexpr int TabsToFirstSlot = 32;
// The drag's outline lies on the edges of the box it covers; the pointer, which a compositor
// may draw into the screen, stands at the box's centre, well below its top rows.
constexpr int OutlineRows = 4;
// Where the right button opens the text panel's context menu: near the panel's right edge, so
// that the menu, opening down and right of the pointer, reaches out of the window, where
// nothing else changes while the test runs.
constexpr QPoint MenuPoint(TextArea.right() - 12, TextArea.top() + 60);
constexpr int MenuProbeRows = 40;
// How far beyond the window's frame a release "outside the window" is, and how wide a frame
// may be.
constexpr int OutsideWindow = 60;
constexpr int FrameAllowance = 4;
constexpr int PollMs = 40;

// The dark pixels of an area, the ink of text: how many columns they take and how far down
// they reach.
struct Ink
{
    int columns = 0;
    int bottom = -1;
};

Ink inkIn(const QImage &image, const QRect &area)
{
    Ink ink;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool inked = false;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < DarkGrey) {
                inked = true;
                ink.bottom = std::max(ink.bottom, y - area.top());
            }
        }
        ink.columns += inked ? 1 : 0;
    }
    return ink;
}

// The text cursor that blinks in the focused panel is one column of ink; a word takes many.
bool showsText(const Ink &ink)
{
    return ink.columns >= MinTextColumns;
}

// The cell that the keyboard's outline covers first when slot j is picked up: the board's
// first column for the left tray, its last for the right one, in the slot's row.
int firstCellFor(int j)
{
    return j < Pieces / 2 ? j % Rows : (Pieces - Rows) + j % Rows;
}

// The arrow keys that move the outline from one cell to another.
QStringList arrowsFromTo(int fromCell, int toCell)
{
    QStringList keys;
    const int across = toCell / Rows - fromCell / Rows;
    const int down = toCell % Rows - fromCell % Rows;
    for (int step = 0; step < std::abs(across); ++step)
        keys << (across > 0 ? QStringLiteral("Right") : QStringLiteral("Left"));
    for (int step = 0; step < std::abs(down); ++step)
        keys << (down > 0 ? QStringLiteral("Down") : QStringLiteral("Up"));
    return keys;
}

// A step of the sequences that could leave the game stuck. The slot is the first tray slot whose
// piece is still in the tray, its cell that piece's cell, and the other slot the next such one.
enum class Step {
    // Presses the slot and holds the button over its cell until the drag's outline lies there.
    HoldTheSlotOverItsCell,
    // The pointer out of the window, beside the cell, with the buttons as they are.
    LeaveTheWindow,
    LeftUpOutside,
    BackOverItsCell,
    LeftUpOverItsCell,
    Escape,
    // Waits until the outline has left the cell.
    AwaitNoOutline,
    // The right button down on the text panel, where it opens the panel's context menu.
    RightDownOnThePanel,
    // Waits until the menu shows beside the window.
    AwaitMenu,
    DragTheSlotOntoItsCell,
    DragTheOtherSlotOntoThePanel,
    RightUpOnThePanel,
};

QRect topRows(const QRect &box)
{
    return { box.left(), box.top(), box.width(), OutlineRows };
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startScreen();
    void wholeGameByKeys();
    void clearByKeysDealsAnew();
    void wrongDropChangesNothing();
    void sequencesThatCouldStickLeaveTheGamePlayable_data();
    void sequencesThatCouldStickLeaveTheGamePlayable();
    void everySlotOnItsOwnCell();
    void clearDealsAnew();
    void wholePictureByTheKeyH_data();
    void wholePictureByTheKeyH();
    void closingTheWindowEndsTheProgram();

private:
    // What differs between the screen and the board and trays of m_deal with the pieces in
    // placed put in their cells: each such slot bare, each such cell showing its piece, the
    // other slots showing their pieces and the other cells empty. Reads the boxes with tiles.
    QString boardAndTraysDiffer(
        const QImage &image, const QList<bool> &placed, const PieceTiles &tiles) const;
    // Waits until the board and the trays are exactly as in before, which shows the pieces of
    // m_placed in place; gives what differs.
    QString waitUntilAsBefore(const QImage &before, const PieceTiles &tiles) const;
    // Waits for a new deal after a clear: every cell empty, the tray full and not the deal it
    // was, the text panel blank.
    QString waitForNewDeal();
    // Waits for the success text: one short line in the text panel.
    QString waitForSuccessText() const;
    // Drags tray slot j onto cell i, centre to centre.
    QString dropSlot(int j, int i);
    // The first slot whose piece is still in the tray and is not except.
    int slotInTray(int except = -1) const;
    // Presses tray slot j and holds the button over cell i until the drag's outline lies there.
    QString holdSlotOver(int j, int i);
    // Whether a menu of the program reaches out of the window's right side beside MenuPoint,
    // compared with the screen before it opened.
    bool menuShown(const QImage &before) const;
    // After a sequence that must leave the game playable: no menu is left open, the next
    // slot's piece goes onto its own cell, and the board shows it beside the pieces placed
    // before and, when the sequence may have dropped one, maybe that one too.
    QString playsOn(const QImage &screenBefore, int mayHavePlaced = -1);

    std::unique_ptr<ProgramWindow> m_window;
    // The picture played with: the embedded one, or the cut of the player's file.
    QImage m_picture;
    // The boxes read whole, and within the keyboard's focus mark while the keys play.
    PieceTiles m_tiles;
    PieceTiles m_focusTiles { FocusMarkRing };
    QImage m_start;
    // The window when the deal in m_deal came, and the pieces placed since.
    QImage m_dealt;
    QList<int> m_deal;
    QList<bool> m_placed;
    QRgb m_buttonFace = 0;
};

void tst_EndToEnd::initTestCase()
{
    const QString program = qEnvironmentVariable("MOZARO_PROGRAM");
    QVERIFY2(!program.isEmpty(), "MOZARO_PROGRAM must name the built mozaro program");
    if (qEnvironmentVariable("MOZARO_E2E_DISPLAY") == QLatin1String("wayland")) {
        const QString input = qEnvironmentVariable("MOZARO_WAYLAND_INPUT");
        QVERIFY2(!input.isEmpty(), "MOZARO_WAYLAND_INPUT must name the built input client");
        m_window = std::make_unique<WaylandWindow>(program, input);
    } else {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
            "the test must run on the xcb platform (QT_QPA_PLATFORM=xcb) inside an X server");
        QVERIFY2(!LiveWindow::installed(QStringLiteral("xdotool")).isEmpty(),
            "xdotool is not installed; scripts/setup.sh installs it");
        m_window = std::make_unique<LiveWindow>(program);
    }

    const QString playersFile = qEnvironmentVariable("MOZARO_E2E_PICTURE");
    if (playersFile.isEmpty()) {
        m_picture = embeddedPicture();
    } else {
        const QString unread = playersPicture(playersFile, &m_picture);
        QVERIFY2(unread.isEmpty(), qPrintable(unread));
        m_window->setArguments({ playersFile });
        qInfo("played with the picture of %s", qPrintable(playersFile));
    }
    for (PieceTiles *tiles : { &m_tiles, &m_focusTiles }) {
        const QString wrong = tiles->load(m_picture);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The program's standard error is kept, and checked once it has ended.
    const QString failed = m_window->start(QProcess::ForwardedOutputChannel);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // The first frame is there once every tray slot shows a piece: that is the first deal.
    // An empty cell shows the button face that the board is checked against from here on. A
    // window manager or compositor may frame and move the window after it is shown, so it is
    // looked for again until then.
    const QString unpainted = m_window->waitUntil(
        [this](const QImage &image) {
            const QString wrong = image.size() == ClientSize
                ? m_tiles.readTray(image, &m_deal)
                : QStringLiteral("the grab has the wrong size");
            if (!wrong.isEmpty())
                m_window->locate();
            return wrong;
        },
        &m_start, ProgramWindow::StartPatienceMs);
    QVERIFY2(unpainted.isEmpty(),
        qPrintable(QStringLiteral("the window's first frame: %1").arg(unpainted)));
    m_buttonFace = m_start.pixel(drawingArea(cell(0)).topLeft());
    m_dealt = m_start;
    m_placed = QList<bool>(Pieces, false);
    qInfo("first deal, slot by slot: %s", qPrintable(listed(m_deal)));
}

void tst_EndToEnd::startScreen()
{
    QCOMPARE(m_window->title(), QString::fromUtf16(Title));
    if (const std::optional<QString> id = m_window->applicationId())
        QCOMPARE(*id, QStringLiteral(MOZARO_APP_ID));
    QCOMPARE(m_window->clientArea().size(), ClientSize);
    const QRect screen = m_window->screenGeometry();
    QVERIFY2(screen.contains(m_window->clientArea()), "the window is not wholly on the screen");
    if (m_window->placesItsWindow()) {
        const QPoint centredAt(
            (screen.width() - ClientSize.width()) / 2, (screen.height() - ClientSize.height()) / 2);
        const QPoint offCentre = m_window->clientArea().topLeft() - centredAt;
        QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
            qPrintable(QStringLiteral("the window is at (%1, %2), not centred at (%3, %4)")
                           .arg(m_window->clientArea().x())
                           .arg(m_window->clientArea().y())
                           .arg(centredAt.x())
                           .arg(centredAt.y())));
    }
    QCOMPARE(rgb(m_start.pixel(1, 1)), rgb(FormBackground));
    QCOMPARE(
        rgb(m_start.pixel(ClearButton.left() + 4, ClearButton.top() + 4)), rgb(ClearButtonFace));

    // The board is empty: every cell shows the same plain button face.
    QVERIFY2(m_buttonFace != FormBackground, "the empty cells show the window's background");
    for (int i = 0; i < Pieces; ++i) {
        const QString wrong = allOf(m_start, drawingArea(cell(i)), m_buttonFace);
        QVERIFY2(wrong.isEmpty(),
            qPrintable(QStringLiteral("cell %1 is not empty at the start: %2").arg(i).arg(wrong)));
    }

    const Ink description = inkIn(m_start, TextArea);
    QVERIFY2(showsText(description), "the text panel shows no description at the start");
    QVERIFY2(description.bottom >= FirstLineBottom,
        "the description at the start fills no more than one line");
}

void tst_EndToEnd::wholeGameByKeys()
{
    // From start-up, the focus in the text panel, with nothing but keys: Tab to the first slot,
    // which shows the keyboard's focus mark.
    const QString tabbed = m_window->keys(QStringList(TabsToFirstSlot, QStringLiteral("Tab")));
    QVERIFY2(tabbed.isEmpty(), qPrintable(tabbed));
    const QRect firstSlot = drawingArea(traySlot(0));
    const QString unmarked = m_window->waitUntil([&](const QImage &image) {
        return !m_tiles.shows(image, firstSlot, m_deal[0])
                && m_focusTiles.shows(image, firstSlot, m_deal[0])
            ? QString()
            : QStringLiteral("tray slot 0 shows no focus mark around piece %1").arg(m_deal[0]);
    });
    QVERIFY2(unmarked.isEmpty(),
        qPrintable(QStringLiteral("after Tab %1 times: %2").arg(TabsToFirstSlot).arg(unmarked)));

    // Each slot in turn: the focus goes on to the next slot after each drop.
    for (int j = 0; j < Pieces; ++j) {
        const int piece = m_deal[j];
        const int start = firstCellFor(j);
        if (j == 0) {
            // A wrong cell refuses the piece: the outline shows over it, then everything is as
            // it was. Escape on the way puts the piece down again.
            const int wrong = (piece + 6) % Pieces;
            const QImage before = m_window->grab();
            const QString carried = m_window->keys(
                QStringList { QStringLiteral("space") } + arrowsFromTo(start, wrong));
            QVERIFY2(carried.isEmpty(), qPrintable(carried));
            const QString outline = m_window->waitUntil([&](const QImage &image) {
                return image.copy(topRows(cell(wrong))) != before.copy(topRows(cell(wrong)))
                    ? QString()
                    : QStringLiteral("no outline over cell %1").arg(wrong);
            });
            QVERIFY2(outline.isEmpty(),
                qPrintable(QStringLiteral("slot 0 (piece %1) carried by keys: %2")
                               .arg(piece)
                               .arg(outline)));
            const QString put = m_window->keys({ QStringLiteral("space"), QStringLiteral("Return"),
                QStringLiteral("Right"), QStringLiteral("Escape") });
            QVERIFY2(put.isEmpty(), qPrintable(put));
            const QString changed = waitUntilAsBefore(before, m_focusTiles);
            QVERIFY2(changed.isEmpty(),
                qPrintable(QStringLiteral("after a drop by keys of slot 0 (piece %1) on cell %2 "
                                          "and Escape: %3")
                               .arg(piece)
                               .arg(wrong)
                               .arg(changed)));
        }
        const QString dropped = m_window->keys(QStringList { QStringLiteral("space") }
            + arrowsFromTo(start, piece) + QStringList { QStringLiteral("space") });
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
        m_placed[piece] = true;
        const QString differs = m_window->waitUntil([&](const QImage &image) {
            if (const QString wrong = boardAndTraysDiffer(image, m_placed, m_focusTiles);
                !wrong.isEmpty())
                return wrong;
            if (j + 1 < Pieces && image.copy(BelowFirstLine) != m_dealt.copy(BelowFirstLine))
                return QStringLiteral("the description has changed");
            return QString();
        });
        QVERIFY2(differs.isEmpty(),
            qPrintable(QStringLiteral("after slot %1 (piece %2) by keys from cell %3: %4")
                           .arg(j)
                           .arg(piece)
                           .arg(start)
                           .arg(differs)));
    }
    const QString text = waitForSuccessText();
    QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("with the puzzle complete: %1").arg(text)));
}

void tst_EndToEnd::clearByKeysDealsAnew()
{
    // After the last piece the focus is on the clear button, and Space clicks it.
    const QString pressed = m_window->keys({ QStringLiteral("space") });
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    const QString stale = waitForNewDeal();
    QVERIFY2(stale.isEmpty(),
        qPrintable(QStringLiteral("after Space on the clear button: %1").arg(stale)));
}

void tst_EndToEnd::wrongDropChangesNothing()
{
    const int slot = 0;
    const int piece = m_deal[slot];
    // Any cell but the piece's own; this one lies in another column of the board.
    const int wrongCell = (piece + 13) % Pieces;
    const QImage before = m_window->grab();
    const QString differs = boardAndTraysDiffer(before, m_placed, m_tiles);
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("before the drop: %1").arg(differs)));

    // Holding the button over the wrong cell, the outline of the dragged slot lies over it and
    // the slot stays where it is.
    const QString dragging = holdSlotOver(slot, wrongCell);
    // The button goes up before any verdict, so that a failure leaves no drag behind.
    const QString released = m_window->release();
    QVERIFY2(dragging.isEmpty(), qPrintable(dragging));
    QVERIFY2(released.isEmpty(), qPrintable(released));

    // Once the outline is gone the board and the trays are exactly as they were.
    const QString changed = waitUntilAsBefore(before, m_tiles);
    QVERIFY2(changed.isEmpty(),
        qPrintable(QStringLiteral("after dropping tray slot %1 (piece %2) on cell %3: %4")
                       .arg(slot)
                       .arg(piece)
                       .arg(wrongCell)
                       .arg(changed)));
}

// Sequences of input that could leave a drag, a button or a menu stuck, each played from where
// the game stands and followed by the check that it plays on: no menu is open, and the next
// correct drop is accepted with nothing else dropped, but for the piece that the sequence may
// drop.
void tst_EndToEnd::sequencesThatCouldStickLeaveTheGamePlayable_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("mayDrop");

    // The pointer comes back over the cell after the release outside, with the button up.
    QTest::newRow("a drag let go outside the window drops nothing")
        << QList<Step> { Step::HoldTheSlotOverItsCell, Step::LeaveTheWindow, Step::LeftUpOutside,
               Step::BackOverItsCell }
        << false;
    QTest::newRow("Escape with the button held ends the drag, and letting go drops nothing")
        << QList<Step> { Step::HoldTheSlotOverItsCell, Step::Escape, Step::AwaitNoOutline,
               Step::LeftUpOverItsCell }
        << false;
    // The first drag's press closes the menu; whether that drag then drops is the platform's
    // choice.
    QTest::newRow("two drags while the right button that opened a context menu is held")
        << QList<Step> { Step::RightDownOnThePanel, Step::AwaitMenu, Step::DragTheSlotOntoItsCell,
               Step::DragTheOtherSlotOntoThePanel, Step::RightUpOnThePanel, Step::Escape }
        << true;
}

void tst_EndToEnd::sequencesThatCouldStickLeaveTheGamePlayable()
{
    QFETCH(QList<Step>, steps);
    QFETCH(bool, mayDrop);
    const QImage screen = m_window->grabScreen();
    const QImage before = m_window->grab();
    const int slot = slotInTray();
    const int piece = m_deal[slot];
    const int other = slotInTray(piece);
    const QPoint outside(
        ClientSize.width() + FrameAllowance + OutsideWindow, cell(piece).center().y());
    // Every step is played, whatever went wrong before it, so that no button stays held.
    QStringList failed;
    for (const Step step : steps) {
        QString wrong;
        switch (step) {
        case Step::HoldTheSlotOverItsCell:
            wrong = holdSlotOver(slot, piece);
            break;
        case Step::LeaveTheWindow:
            wrong = m_window->pointTo(outside);
            break;
        case Step::LeftUpOutside:
            wrong = m_window->buttonUp(1, outside);
            break;
        case Step::BackOverItsCell:
            wrong = m_window->pointTo(cell(piece).center());
            break;
        case Step::LeftUpOverItsCell:
            wrong = m_window->buttonUp(1, cell(piece).center());
            break;
        case Step::Escape:
            wrong = m_window->keys({ QStringLiteral("Escape") });
            break;
        case Step::AwaitNoOutline:
            wrong = m_window->waitUntil([&](const QImage &image) {
                return image.copy(topRows(cell(piece))) == before.copy(topRows(cell(piece)))
                    ? QString()
                    : QStringLiteral("the outline stays over cell %1").arg(piece);
            });
            break;
        case Step::RightDownOnThePanel:
            wrong = m_window->buttonDown(3, MenuPoint);
            break;
        case Step::AwaitMenu: {
            const QDeadlineTimer deadline(ProgramWindow::PatienceMs);
            while (!menuShown(screen) && !deadline.hasExpired())
                QTest::qWait(PollMs);
            if (!menuShown(screen)) {
                wrong = QStringLiteral("no context menu reached out of the window within %1 ms "
                                       "of the right press at (%2, %3)")
                            .arg(ProgramWindow::PatienceMs)
                            .arg(MenuPoint.x())
                            .arg(MenuPoint.y());
            }
            break;
        }
        case Step::DragTheSlotOntoItsCell:
            wrong = m_window->drag(traySlot(slot).center(), cell(piece).center());
            break;
        case Step::DragTheOtherSlotOntoThePanel:
            wrong = m_window->drag(traySlot(other).center(), TextPanel.center());
            break;
        case Step::RightUpOnThePanel:
            wrong = m_window->buttonUp(3, TextPanel.center());
            break;
        }
        if (!wrong.isEmpty())
            failed << wrong;
    }
    if (const QString parked = m_window->park(); !parked.isEmpty())
        failed << parked;
    QVERIFY2(failed.isEmpty(),
        qPrintable(QStringLiteral("tray slot %1 (piece %2): %3")
                       .arg(slot)
                       .arg(piece)
                       .arg(failed.join(QStringLiteral("; ")))));
    const QString stuck = playsOn(screen, mayDrop ? piece : -1);
    QVERIFY2(stuck.isEmpty(),
        qPrintable(QStringLiteral("after the sequence with tray slot %1 (piece %2): %3")
                       .arg(slot)
                       .arg(piece)
                       .arg(stuck)));
}

void tst_EndToEnd::everySlotOnItsOwnCell()
{
    QList<int> order(Pieces);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(DropOrderSeed));

    for (int k = 0; k < Pieces; ++k) {
        const int slot = order[k];
        const int piece = m_deal[slot];
        if (m_placed[piece])
            continue;
        const QString dropped = dropSlot(slot, piece);
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
        m_placed[piece] = true;
        const bool last = !m_placed.contains(false);
        const QString differs = m_window->waitUntil([&](const QImage &image) {
            if (const QString wrong = boardAndTraysDiffer(image, m_placed, m_tiles);
                !wrong.isEmpty())
                return wrong;
            // Below its first line, where no cursor blinks, the text panel stays as the deal
            // left it until the last piece is in place.
            if (!last && image.copy(BelowFirstLine) != m_dealt.copy(BelowFirstLine))
                return QStringLiteral("the text panel has changed");
            return QString();
        });
        QVERIFY2(differs.isEmpty(),
            qPrintable(QStringLiteral("after tray slot %1 (piece %2, drop %3 in the shuffled "
                                      "order) on cell %2: %4")
                           .arg(slot)
                           .arg(piece)
                           .arg(k + 1)
                           .arg(differs)));
    }

    // The whole picture is on the board, and one short line of text replaces the description.
    const QString text = waitForSuccessText();
    QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("with the puzzle complete: %1").arg(text)));
}

void tst_EndToEnd::clearDealsAnew()
{
    const QString clicked = m_window->click(ClearButton.center());
    QVERIFY2(clicked.isEmpty(), qPrintable(clicked));
    const QString stale = waitForNewDeal();
    QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("after the clear: %1").arg(stale)));

    // The new deal plays: its first slot goes onto its own cell.
    const QString dropped = dropSlot(0, m_deal[0]);
    QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
    m_placed[m_deal[0]] = true;
    const QString differs = m_window->waitUntil(
        [&](const QImage &image) { return boardAndTraysDiffer(image, m_placed, m_tiles); });
    QVERIFY2(differs.isEmpty(),
        qPrintable(QStringLiteral("after the clear, tray slot 0 (piece %1) on cell %1: %2")
                       .arg(m_deal[0])
                       .arg(differs)));
}

void tst_EndToEnd::wholePictureByTheKeyH_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("typed");
    QTest::newRow("us: h") << QStringLiteral("us") << QString() << QStringLiteral("h");
    QTest::newRow("Bulgarian: г") << QStringLiteral("bg") << QString()
                                  << QStringLiteral("Cyrillic_ghe");
    QTest::newRow("Bulgarian phonetic: х")
        << QStringLiteral("bg") << QStringLiteral("phonetic") << QStringLiteral("Cyrillic_ha");
}

void tst_EndToEnd::wholePictureByTheKeyH()
{
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(QString, typed);
    // On X, xdotool presses the key that types the letter in the server's layout: the key H
    // each time. On Wayland the virtual keyboard presses the key H itself, with the layout's
    // keymap.
    if (qEnvironmentVariable("MOZARO_E2E_DISPLAY") == QLatin1String("wayland"))
        typed = QStringLiteral("h");
    const QString switched = m_window->useLayout(layout, variant);
    QVERIFY2(switched.isEmpty(), qPrintable(switched));
    const QImage before = m_window->grab();
    const QString plain = boardAndTraysDiffer(before, m_placed, m_tiles);
    QVERIFY2(plain.isEmpty(), qPrintable(plain));
    const auto showsThePicture = [&](const QImage &image) -> QString {
        for (int c = 0; c < Pieces; ++c) {
            const QRect area = drawingArea(cell(c));
            if (!m_placed[c]
                && image.copy(area) != faintPiece(m_picture, c, before.pixel(area.center())))
                return QStringLiteral("cell %1 does not show its piece faintly").arg(c);
        }
        return {};
    };

    QString pressed = m_window->keys({ typed });
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    const QString shown = m_window->waitUntil(showsThePicture);
    QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(typed, shown)));
    pressed = m_window->keys({ typed });
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    const QString hidden = m_window->waitUntil(
        [&](const QImage &image) { return boardAndTraysDiffer(image, m_placed, m_tiles); });
    QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("after %1 again: %2").arg(typed, hidden)));
    const QString back = m_window->useLayout(QStringLiteral("us"), QString());
    QVERIFY2(back.isEmpty(), qPrintable(back));
}

void tst_EndToEnd::closingTheWindowEndsTheProgram()
{
    const QString failed = m_window->close();

    // What the program wrote to its standard error is passed on. A line of its own is an error
    // it reported; in a whole desktop session nothing at all may come.
    const QString written = QString::fromLocal8Bit(m_window->process().readAllStandardError());
    QStringList reported;
    for (const QString &line : written.split(u'\n', Qt::SkipEmptyParts)) {
        std::fprintf(stderr, "mozaro's standard error: %s\n", qPrintable(line));
        if (m_window->isWholeSession() || line.startsWith(QLatin1String("mozaro:")))
            reported << line;
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(reported.isEmpty(),
        qPrintable(QStringLiteral("the program wrote to its standard error: %1")
                       .arg(reported.join(QStringLiteral(" / ")))));
}

QString tst_EndToEnd::boardAndTraysDiffer(
    const QImage &image, const QList<bool> &placed, const PieceTiles &tiles) const
{
    for (int j = 0; j < Pieces; ++j) {
        const int piece = m_deal[j];
        const QRect area = drawingArea(traySlot(j));
        if (placed[piece]) {
            if (const QString wrong = allOf(image, tiles.covered(area), FormBackground);
                !wrong.isEmpty()) {
                return QStringLiteral("tray slot %1 (piece %2) has not left the tray: %3")
                    .arg(j)
                    .arg(piece)
                    .arg(wrong);
            }
        } else if (!tiles.shows(image, area, piece)) {
            return QStringLiteral("tray slot %1 no longer shows piece %2").arg(j).arg(piece);
        }
    }
    for (int i = 0; i < Pieces; ++i) {
        const QRect area = drawingArea(cell(i));
        if (placed[i]) {
            if (!tiles.shows(image, area, i))
                return QStringLiteral("cell %1 does not show piece %1").arg(i);
        } else if (const QString wrong = allOf(image, tiles.covered(area), m_buttonFace);
                   !wrong.isEmpty()) {
            return QStringLiteral("cell %1 is not empty: %2").arg(i).arg(wrong);
        }
    }
    return {};
}

QString tst_EndToEnd::waitUntilAsBefore(const QImage &before, const PieceTiles &tiles) const
{
    return m_window->waitUntil([&](const QImage &image) {
        if (image.copy(BoardAndTrays) == before.copy(BoardAndTrays))
            return QString();
        const QString which = boardAndTraysDiffer(image, m_placed, tiles);
        return which.isEmpty() ? QStringLiteral("the board or a tray has changed") : which;
    });
}

QString tst_EndToEnd::waitForNewDeal()
{
    QList<int> deal;
    QImage dealt;
    const QString stale = m_window->waitUntil(
        [&](const QImage &image) {
            for (int i = 0; i < Pieces; ++i) {
                if (const QString wrong = allOf(image, drawingArea(cell(i)), m_buttonFace);
                    !wrong.isEmpty())
                    return QStringLiteral("cell %1 is not empty: %2").arg(i).arg(wrong);
            }
            if (const QString wrong = m_tiles.readTray(image, &deal); !wrong.isEmpty())
                return wrong;
            if (const QString wrong = allOf(image, TextArea, PanelPaper); !wrong.isEmpty())
                return QStringLiteral("the text panel is not blank: %1").arg(wrong);
            return QString();
        },
        &dealt);
    if (!stale.isEmpty())
        return stale;
    if (deal == m_deal) {
        return QStringLiteral("the new deal is the deal before again (a chance of 1 in 30! for "
                              "a fair shuffle): %1")
            .arg(listed(deal));
    }
    qInfo("new deal, slot by slot: %s", qPrintable(listed(deal)));
    m_deal = deal;
    m_dealt = dealt;
    m_placed = QList<bool>(Pieces, false);
    return {};
}

QString tst_EndToEnd::waitForSuccessText() const
{
    return m_window->waitUntil([&](const QImage &image) {
        const Ink success = inkIn(image, TextArea);
        if (!showsText(success)) {
            return QStringLiteral("the text panel shows no text (ink in %1 columns)")
                .arg(success.columns);
        }
        if (success.bottom >= FirstLineBottom) {
            return QStringLiteral("the text panel shows more than one line: ink %1 pixels "
                                  "below its top")
                .arg(success.bottom);
        }
        return QString();
    });
}

QString tst_EndToEnd::dropSlot(int j, int i)
{
    return m_window->drag(traySlot(j).center(), cell(i).center());
}

int tst_EndToEnd::slotInTray(int except) const
{
    for (int j = 0; j < Pieces; ++j) {
        if (!m_placed[m_deal[j]] && m_deal[j] != except)
            return j;
    }
    return -1;
}

QString tst_EndToEnd::holdSlotOver(int j, int i)
{
    const QImage before = m_window->grab();
    const int piece = m_deal[j];
    if (const QString failed = m_window->press(traySlot(j).center(), cell(i).center());
        !failed.isEmpty())
        return failed;
    const QString dragging = m_window->waitUntil([&](const QImage &image) {
        if (image.copy(topRows(cell(i))) == before.copy(topRows(cell(i))))
            return QStringLiteral("no drag outline over cell %1").arg(i);
        if (!m_tiles.shows(image, drawingArea(traySlot(j)), piece))
            return QStringLiteral("tray slot %1 no longer shows piece %2").arg(j).arg(piece);
        return QString();
    });
    if (dragging.isEmpty())
        return {};
    return QStringLiteral("while tray slot %1 (piece %2) is dragged: %3")
        .arg(j)
        .arg(piece)
        .arg(dragging);
}

bool tst_EndToEnd::menuShown(const QImage &before) const
{
    const QPoint origin = m_window->screenGeometry().topLeft();
    const QRect client = m_window->clientArea();
    const QRect probe = QRect(client.right() + 1 + FrameAllowance, client.top() + MenuPoint.y(),
        m_window->screenGeometry().right() - client.right() - FrameAllowance, MenuProbeRows)
                            .translated(-origin);
    return m_window->grabScreen().copy(probe) != before.copy(probe);
}

QString tst_EndToEnd::playsOn(const QImage &screenBefore, int mayHavePlaced)
{
    const QDeadlineTimer deadline(ProgramWindow::PatienceMs);
    while (menuShown(screenBefore) && !deadline.hasExpired())
        QTest::qWait(PollMs);
    if (menuShown(screenBefore))
        return QStringLiteral("a menu stays open beside the window");

    const int slot = slotInTray(mayHavePlaced);
    const int piece = m_deal[slot];
    if (const QString failed = dropSlot(slot, piece); !failed.isEmpty())
        return failed;
    QList<bool> placed = m_placed;
    placed[piece] = true;
    QList<bool> withTheOther = placed;
    if (mayHavePlaced >= 0)
        withTheOther[mayHavePlaced] = true;
    bool otherPlaced = false;
    const QString differs = m_window->waitUntil([&](const QImage &image) {
        const QString wrong = boardAndTraysDiffer(image, placed, m_tiles);
        otherPlaced = !wrong.isEmpty() && mayHavePlaced >= 0
            && boardAndTraysDiffer(image, withTheOther, m_tiles).isEmpty();
        return otherPlaced ? QString() : wrong;
    });
    if (!differs.isEmpty()) {
        return QStringLiteral("then tray slot %1 (piece %2) onto cell %2: %3")
            .arg(slot)
            .arg(piece)
            .arg(differs);
    }
    m_placed = otherPlaced ? withTheOther : placed;
    if (mayHavePlaced >= 0) {
        qInfo("piece %d, dragged after the menu opened, %s", mayHavePlaced,
            otherPlaced ? "was dropped" : "was not dropped");
    }
    return {};
}

QTEST_MAIN(tst_EndToEnd)

#include "tst_endtoend.moc"
