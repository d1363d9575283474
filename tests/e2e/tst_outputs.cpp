// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The real window under sway with two outputs, at scales 1 and 2, moved from one to the other
// and back: on each it repaints at that output's scale, the tray's pieces exactly those of the
// picture at 1 and of its double rendition at 2.

#include "tests/e2e/screen_checks.h"
#include "tests/e2e/wayland_window.h"
#include "tests/window_layout.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QTest>

#include <memory>

using namespace screenchecks;
using namespace windowlayout;

// Starts the program once, notes which piece lies in each tray slot, and expects that same deal
// after every move between outputs. The setup must run first: it creates the second output and
// fills the fields that the moves are checked against. Each check polls grabs of the window until
// a helper returns an empty text, so frames still at the old scale are retried until the wait
// ends. The texts double as failure messages throughout.
class tst_Outputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void movedBetweenScalesRepaintsAtEach();
    void cleanupTestCase();

private:
    // What keeps the window from showing the first deal at scale (1 or 2), or an empty text.
    QString trayWrongAt(const QImage &image, int scale) const;

    // Null until initTestCase() has passed its environment and picture checks.
    std::unique_ptr<WaylandWindow> m_window;
    PieceTiles m_tiles;
    QImage m_double;
    // Indexed by tray slot, the value being the piece there; recorded at scale 1 and not changed
    // by the moves.
    QList<int> m_deal;
};

void tst_Outputs::initTestCase()
{
    const QString program = qEnvironmentVariable("MOZARO_PROGRAM");
    const QString input = qEnvironmentVariable("MOZARO_WAYLAND_INPUT");
    QVERIFY2(!program.isEmpty(), "MOZARO_PROGRAM must name the built mozaro program");
    QVERIFY2(!input.isEmpty(), "MOZARO_WAYLAND_INPUT must name the built input client");
    const QString wrong = m_tiles.load();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // QImage's == holds images of different formats unequal, so the format here has to match that
    // of the grabs in trayWrongAt().
    m_double = QImage(QStringLiteral(":/picture@2x.jpg")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(m_double.size(), PictureSize * 2);

    m_window = std::make_unique<WaylandWindow>(program, input);
    const QString failed = m_window->start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString undealt = m_window->waitUntil(
        [this](const QImage &image) {
            // The lambda runs once for every grab, so a reading left from an earlier frame must go
            // first.
            m_deal.clear();
            for (int j = 0; j < Pieces; ++j)
                m_deal << m_tiles.pieceIn(image, drawingArea(traySlot(j)));
            if (image.size() != ClientSize || m_deal.contains(-1)) {
                m_window->locate();
                return QStringLiteral("the tray is not dealt: %1").arg(listed(m_deal));
            }
            return QString();
        },
        nullptr, ProgramWindow::StartPatienceMs);
    QVERIFY2(undealt.isEmpty(), qPrintable(undealt));

    // A second output right of the first, of twice as many device pixels to the pixel.
    for (const QStringList &command : { QStringList { QStringLiteral("create_output") },
             QStringList { QStringLiteral("output"), QStringLiteral("HEADLESS-2"),
                 QStringLiteral("mode"), QStringLiteral("2400x1800"), QStringLiteral("position"),
                 QStringLiteral("1024"), QStringLiteral("0"), QStringLiteral("scale"),
                 QStringLiteral("2") } }) {
        // The order matters, as the second command configures the output that the first creates.
        // At scale 2 its 2400 × 1800 mode covers 1200 × 900 in the layout, from x = 1024.
        const QString refused = WaylandWindow::swaymsg(command, nullptr);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }
}

QString tst_Outputs::trayWrongAt(const QImage &image, int scale) const
{
    // Checked before any slot, since the areas below hold only for a grab of this scale.
    if (image.size() != ClientSize * scale) {
        return QStringLiteral("the window is %1 × %2 device pixels")
            .arg(image.width())
            .arg(image.height());
    }
    for (int j = 0; j < Pieces; ++j) {
        const QRect area = drawingArea(traySlot(j));
        // Position and size are doubled separately: an area at (10, 20) of 30 × 40 becomes (20,
        // 40) of 60 × 80. The comparison is then exact, pixel by pixel.
        const bool shows = scale == 1 ? m_tiles.shows(image, area, m_deal[j])
                                      : image.copy(QRect(area.topLeft() * 2, area.size() * 2))
                == m_double.copy(QRect(pieceArea(m_deal[j]).topLeft() * 2, area.size() * 2));
        if (!shows)
            return QStringLiteral("slot %1 does not show piece %2").arg(j).arg(m_deal[j]);
    }
    return {};
}

void tst_Outputs::movedBetweenScalesRepaintsAtEach()
{
    // The window begins at scale 1, so every move changes the scale: 1 to 2, 2 to 1, 1 to 2.
    const struct
    {
        const char *output;
        int scale;
    } moves[] = { { "HEADLESS-2", 2 }, { "HEADLESS-1", 1 }, { "HEADLESS-2", 2 } };
    for (const auto &move : moves) {
        const QString output = QString::fromLatin1(move.output);
        const QString failed = m_window->moveToOutput(output);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString wrong = m_window->waitUntil([&](const QImage &image) {
            const QString found = trayWrongAt(image, move.scale);
            if (!found.isEmpty())
                m_window->locate();
            return found;
        });
        QVERIFY2(wrong.isEmpty(),
            qPrintable(QStringLiteral("moved to %1 (scale %2): %3")
                           .arg(output)
                           .arg(move.scale)
                           .arg(wrong)));
    }
}

void tst_Outputs::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase() failed, perhaps before the window was made.
    if (m_window) {
        const QString closed = m_window->close();
        QVERIFY2(closed.isEmpty(), qPrintable(closed));
    }
}

QTEST_MAIN(tst_Outputs)
#include "tst_outputs.moc"
