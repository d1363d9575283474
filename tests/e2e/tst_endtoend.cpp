// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The built program, played from start to finish in an X server with real pointer events and
// checked on the screen: the first deal, a drop on the wrong cell, every piece onto its own
// cell, the success text, a new deal from the clear button, and closing the window. The test
// functions run in order against the one running program, each going on from the screen the
// previous one left.

#include "tests/e2e/live_window.h"
#include "tests/e2e/window_layout.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>

namespace {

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

QString rgb(QRgb colour)
{
    return QStringLiteral("RGB(%1, %2, %3)")
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour));
}

// Empty when every pixel of the area is colour, otherwise the first one that is not.
QString allOf(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != colour) {
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(rgb(image.pixel(x, y)), rgb(colour));
            }
        }
    }
    return {};
}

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

QString listed(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(u' ');
}

} // namespace

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startScreen();
    void wrongDropChangesNothing();
    void everySlotOnItsOwnCell();
    void clearDealsAnew();
    void closingTheWindowEndsTheProgram();

private:
    // The piece whose tile the area shows, or -1.
    int pieceShown(const QImage &image, const QRect &area) const;
    // Reads the piece of every tray slot into deal; gives what keeps the tray from showing
    // the 30 pieces once each.
    QString readTray(const QImage &image, QList<int> *deal) const;
    // What differs between the screen and the board and trays of m_deal with the pieces in
    // placed put in their cells: each such slot bare, each such cell showing its piece, the
    // other slots showing their pieces and the other cells empty.
    QString boardAndTraysDiffer(const QImage &image, const QList<bool> &placed) const;
    // Drags tray slot j onto cell i, centre to centre.
    QString dropSlot(int j, int i) const;

    std::unique_ptr<LiveWindow> m_window;
    QList<QImage> m_tiles;
    QImage m_start;
    QList<int> m_deal;
    QRgb m_buttonFace = 0;
};

void tst_EndToEnd::initTestCase()
{
    const QString program = qEnvironmentVariable("MOZARO_PROGRAM");
    QVERIFY2(!program.isEmpty(), "MOZARO_PROGRAM must name the built mozaro program");
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "the test must run on the xcb platform (QT_QPA_PLATFORM=xcb) inside an X server");
    QVERIFY2(!LiveWindow::installed(QStringLiteral("xdotool")).isEmpty(),
        "xdotool is not installed; scripts/setup.sh installs it");

    // The tiles as the program decodes them, from the same embedded picture.
    const QImage picture =
        QImage(QStringLiteral(":/picture.jpg")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), PictureSize);
    for (int n = 0; n < Pieces; ++n)
        m_tiles << picture.copy((n / Rows) * BoxSize, (n % Rows) * BoxSize, AreaSize, AreaSize);
    for (int a = 0; a < Pieces; ++a) {
        for (int b = a + 1; b < Pieces; ++b) {
            QVERIFY2(m_tiles[a] != m_tiles[b],
                qPrintable(QStringLiteral("pieces %1 and %2 look the same in their slots, "
                                          "so the screen cannot tell them apart")
                               .arg(a)
                               .arg(b)));
        }
    }

    m_window = std::make_unique<LiveWindow>(program);
    const QString failed = m_window->start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // The first frame is there once every tray slot shows a piece: that is the first deal.
    // An empty cell shows the button face that the board is checked against from here on.
    const QString unpainted = m_window->waitUntil(
        [this](const QImage &image) {
            return image.size() == ClientSize ? readTray(image, &m_deal)
                                              : QStringLiteral("the grab has the wrong size");
        },
        &m_start);
    QVERIFY2(unpainted.isEmpty(),
        qPrintable(QStringLiteral("the window's first frame: %1").arg(unpainted)));
    m_buttonFace = m_start.pixel(drawingArea(cell(0)).topLeft());
    qInfo("first deal, slot by slot: %s", qPrintable(listed(m_deal)));
}

void tst_EndToEnd::startScreen()
{
    QCOMPARE(m_window->title(), QString::fromUtf16(Title));
    QCOMPARE(m_window->clientArea().size(), ClientSize);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centredAt(
        (screen.width() - ClientSize.width()) / 2, (screen.height() - ClientSize.height()) / 2);
    const QPoint offCentre = m_window->clientArea().topLeft() - centredAt;
    QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
        qPrintable(QStringLiteral("the window is at (%1, %2), not centred at (%3, %4)")
                       .arg(m_window->clientArea().x())
                       .arg(m_window->clientArea().y())
                       .arg(centredAt.x())
                       .arg(centredAt.y())));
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

void tst_EndToEnd::wrongDropChangesNothing()
{
    const int slot = 0;
    const int piece = m_deal[slot];
    // Any cell but the piece's own; this one lies in another column of the board.
    const int wrongCell = (piece + 13) % Pieces;
    const QImage before = m_window->grab();
    const QString differs = boardAndTraysDiffer(before, QList<bool>(Pieces, false));
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("before the drop: %1").arg(differs)));

    // Holding the button over the wrong cell, the outline of the dragged slot lies over it and
    // the slot stays where it is.
    const QString pressed = m_window->press(traySlot(slot).center(), cell(wrongCell).center());
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    const QString dragging = m_window->waitUntil([&](const QImage &image) {
        if (image.copy(cell(wrongCell)) == before.copy(cell(wrongCell)))
            return QStringLiteral("no drag outline over cell %1").arg(wrongCell);
        if (pieceShown(image, drawingArea(traySlot(slot))) != piece)
            return QStringLiteral("tray slot %1 no longer shows piece %2").arg(slot).arg(piece);
        return QString();
    });
    // The button goes up before any verdict, so that a failure leaves no drag behind.
    const QString released = m_window->release();
    QVERIFY2(dragging.isEmpty(),
        qPrintable(QStringLiteral("while tray slot %1 (piece %2) is dragged: %3")
                       .arg(slot)
                       .arg(piece)
                       .arg(dragging)));
    QVERIFY2(released.isEmpty(), qPrintable(released));

    // Once the outline is gone the board and the trays are exactly as they were.
    const QString changed = m_window->waitUntil([&](const QImage &image) {
        if (image.copy(BoardAndTrays) != before.copy(BoardAndTrays)) {
            const QString which = boardAndTraysDiffer(image, QList<bool>(Pieces, false));
            return which.isEmpty() ? QStringLiteral("the board or a tray has changed") : which;
        }
        return QString();
    });
    QVERIFY2(changed.isEmpty(),
        qPrintable(QStringLiteral("after dropping tray slot %1 (piece %2) on cell %3: %4")
                       .arg(slot)
                       .arg(piece)
                       .arg(wrongCell)
                       .arg(changed)));
}

void tst_EndToEnd::everySlotOnItsOwnCell()
{
    QList<int> order(Pieces);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(DropOrderSeed));

    QList<bool> placed(Pieces, false);
    for (int k = 0; k < Pieces; ++k) {
        const int slot = order[k];
        const int piece = m_deal[slot];
        const QString dropped = dropSlot(slot, piece);
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
        placed[piece] = true;
        const QString differs = m_window->waitUntil([&](const QImage &image) {
            if (const QString wrong = boardAndTraysDiffer(image, placed); !wrong.isEmpty())
                return wrong;
            // Below its first line, where no cursor blinks, the description stays until the
            // last piece is in place.
            if (k + 1 < Pieces && image.copy(BelowFirstLine) != m_start.copy(BelowFirstLine))
                return QStringLiteral("the description has changed");
            return QString();
        });
        QVERIFY2(differs.isEmpty(),
            qPrintable(QStringLiteral("after drop %1 of 30, tray slot %2 (piece %3) on "
                                      "cell %3: %4")
                           .arg(k + 1)
                           .arg(slot)
                           .arg(piece)
                           .arg(differs)));
    }

    // The whole picture is on the board, and one short line of text replaces the description.
    const QString text = m_window->waitUntil([&](const QImage &image) {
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
    QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("with the puzzle complete: %1").arg(text)));
}

void tst_EndToEnd::clearDealsAnew()
{
    const QString clicked = m_window->click(ClearButton.center());
    QVERIFY2(clicked.isEmpty(), qPrintable(clicked));

    QList<int> deal;
    const QString cleared = m_window->waitUntil([&](const QImage &image) {
        for (int i = 0; i < Pieces; ++i) {
            if (const QString wrong = allOf(image, drawingArea(cell(i)), m_buttonFace);
                !wrong.isEmpty())
                return QStringLiteral("cell %1 is not empty: %2").arg(i).arg(wrong);
        }
        if (const QString wrong = readTray(image, &deal); !wrong.isEmpty())
            return wrong;
        if (const QString wrong = allOf(image, TextArea, PanelPaper); !wrong.isEmpty())
            return QStringLiteral("the text panel is not blank: %1").arg(wrong);
        return QString();
    });
    QVERIFY2(cleared.isEmpty(), qPrintable(QStringLiteral("after the clear: %1").arg(cleared)));
    QVERIFY2(deal != m_deal,
        qPrintable(QStringLiteral("the new deal is the first deal again (a chance of 1 in "
                                  "30! for a fair shuffle): %1")
                       .arg(listed(deal))));
    qInfo("second deal, slot by slot: %s", qPrintable(listed(deal)));

    // The new deal plays: its first slot goes onto its own cell.
    m_deal = deal;
    const QString dropped = dropSlot(0, m_deal[0]);
    QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
    QList<bool> placed(Pieces, false);
    placed[m_deal[0]] = true;
    const QString differs = m_window->waitUntil(
        [&](const QImage &image) { return boardAndTraysDiffer(image, placed); });
    QVERIFY2(differs.isEmpty(),
        qPrintable(QStringLiteral("after the clear, tray slot 0 (piece %1) on cell %1: %2")
                       .arg(m_deal[0])
                       .arg(differs)));
}

void tst_EndToEnd::closingTheWindowEndsTheProgram()
{
    const QString failed = m_window->close();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// A piece reaches a 24-bit screen unscaled and in the colours it was decoded in, so the slot
// or cell shows exactly the pixels of its tile; no likeness is needed.
int tst_EndToEnd::pieceShown(const QImage &image, const QRect &area) const
{
    const QImage shown = image.copy(area);
    const auto found = std::find(m_tiles.cbegin(), m_tiles.cend(), shown);
    return found == m_tiles.cend() ? -1 : static_cast<int>(found - m_tiles.cbegin());
}

QString tst_EndToEnd::readTray(const QImage &image, QList<int> *deal) const
{
    QList<int> pieces;
    QList<int> slotOf(Pieces, -1);
    for (int j = 0; j < Pieces; ++j) {
        const int n = pieceShown(image, drawingArea(traySlot(j)));
        if (n < 0)
            return QStringLiteral("tray slot %1 shows none of the 30 pieces").arg(j);
        if (slotOf[n] >= 0)
            return QStringLiteral("piece %1 shows in tray slots %2 and %3")
                .arg(n)
                .arg(slotOf[n])
                .arg(j);
        slotOf[n] = j;
        pieces << n;
    }
    if (deal)
        *deal = pieces;
    return {};
}

QString tst_EndToEnd::boardAndTraysDiffer(const QImage &image, const QList<bool> &placed) const
{
    for (int j = 0; j < Pieces; ++j) {
        const int piece = m_deal[j];
        const QRect area = drawingArea(traySlot(j));
        if (placed[piece]) {
            if (const QString wrong = allOf(image, area, FormBackground); !wrong.isEmpty()) {
                return QStringLiteral("tray slot %1 (piece %2) has not left the tray: %3")
                    .arg(j)
                    .arg(piece)
                    .arg(wrong);
            }
        } else if (pieceShown(image, area) != piece) {
            return QStringLiteral("tray slot %1 no longer shows piece %2").arg(j).arg(piece);
        }
    }
    for (int i = 0; i < Pieces; ++i) {
        const QRect area = drawingArea(cell(i));
        if (placed[i]) {
            if (image.copy(area) != m_tiles[i])
                return QStringLiteral("cell %1 does not show piece %1").arg(i);
        } else if (const QString wrong = allOf(image, area, m_buttonFace); !wrong.isEmpty()) {
            return QStringLiteral("cell %1 is not empty: %2").arg(i).arg(wrong);
        }
    }
    return {};
}

QString tst_EndToEnd::dropSlot(int j, int i) const
{
    return m_window->drag(traySlot(j).center(), cell(i).center());
}

QTEST_MAIN(tst_EndToEnd)

#include "tst_endtoend.moc"
