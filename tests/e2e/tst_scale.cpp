// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The real window at scale factors above 1, in an X server of its own, read off the screen in
// device pixels: the pieces come from the picture's rendition at twice the resolution, pixel
// for pixel at 2, smoothly scaled at 1.25, 1.5 and 3, and a finished board shows them up to
// their frames, with no strip of a cell's empty face between.

#include "tests/e2e/live_window.h"
#include "tests/e2e/screen_checks.h"
#include "tests/window_layout.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace screenchecks;
using namespace windowlayout;

namespace {

// The device pixels of a screen at scale that a painting of a rectangle of the window's pixels
// fills: from the nearest pixel edge to each of its edges, a half pixel rounded up.
QRect devicePixels(const QRect &area, double scale)
{
    const auto edge = [scale](int at) { return int(std::floor(at * scale + 0.5)); };
    const QPoint topLeft(edge(area.left()), edge(area.top()));
    const QPoint end(edge(area.left() + area.width()), edge(area.top() + area.height()));
    return { topLeft, end - QPoint(1, 1) };
}

// The colour of an image between its pixels' centres, bilinear, at a point in its pixels
// (the centre of pixel 0 is at 0.5), held to the image's edges.
QRgb sampled(const QImage &image, QPointF at)
{
    const double x = std::clamp(at.x() - 0.5, 0.0, image.width() - 1.0);
    const double y = std::clamp(at.y() - 0.5, 0.0, image.height() - 1.0);
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, image.width() - 1);
    const int y1 = std::min(y0 + 1, image.height() - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const auto channel = [&](int (*of)(QRgb)) {
        const double top = of(image.pixel(x0, y0)) * (1 - fx) + of(image.pixel(x1, y0)) * fx;
        const double bottom = of(image.pixel(x0, y1)) * (1 - fx) + of(image.pixel(x1, y1)) * fx;
        return int(std::lround(top * (1 - fy) + bottom * fy));
    };
    return qRgb(channel(qRed), channel(qGreen), channel(qBlue));
}

// How far, on average over the channels of its device pixels, a box's drawing area on a screen
// at scale is from piece n of a rendition at resolution pixels to the window's pixel, scaled
// smoothly to the screen.
double distanceFromPiece(
    const QImage &screen, const QRect &drawingArea, int n, double scale, const QImage &rendition)
{
    const int resolution = rendition.width() / PictureSize.width();
    const QRect pixels = devicePixels(drawingArea, scale);
    const QPointF piece = pieceArea(n).topLeft() - drawingArea.topLeft();
    double difference = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QPointF at = (QPointF(x + 0.5, y + 0.5) / scale + piece) * resolution;
            const QRgb expected = sampled(rendition, at);
            const QRgb shown = screen.pixel(x, y);
            difference += std::abs(qRed(shown) - qRed(expected))
                + std::abs(qGreen(shown) - qGreen(expected))
                + std::abs(qBlue(shown) - qBlue(expected));
        }
    }
    return difference / (3.0 * pixels.width() * pixels.height());
}

} // namespace

class tst_Scale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void traySlotsAtTwiceShowTheDoublePicture();
    void finishedBoardAtOtherScales_data();
    void finishedBoardAtOtherScales();

private:
    // Starts the program at a scale factor and waits for its first deal; gives what went wrong.
    QString start(LiveWindow &window, const QString &scale, QImage *first);
    // The piece of each tray slot on a screen at scale, the nearest in the double picture, or
    // -1 for a slot that is nearer to no piece than by far.
    QList<int> readTray(const QImage &screen, double scale) const;

    QString m_program;
    QImage m_single;
    QImage m_double;
};

void tst_Scale::initTestCase()
{
    m_program = qEnvironmentVariable("MOZARO_PROGRAM");
    QVERIFY2(!m_program.isEmpty(), "MOZARO_PROGRAM must name the built mozaro program");
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "the test must run on the xcb platform (QT_QPA_PLATFORM=xcb) inside an X server");
    QVERIFY2(qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"),
        "the test reads the screen unscaled; only the program is given a scale factor");
    m_single = QImage(QStringLiteral(":/picture.jpg")).convertToFormat(QImage::Format_RGB32);
    m_double = QImage(QStringLiteral(":/picture@2x.jpg")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(m_single.size(), PictureSize);
    QCOMPARE(m_double.size(), PictureSize * 2);
}

QString tst_Scale::start(LiveWindow &window, const QString &scale, QImage *first)
{
    window.setProgramVariable(QStringLiteral("QT_SCALE_FACTOR"), scale);
    if (const QString failed = window.start(); !failed.isEmpty())
        return failed;
    const QSize size = ClientSize * scale.toDouble();
    return window.waitUntil(
        [&](const QImage &image) {
            if (image.size() != size) {
                window.locate();
                return QStringLiteral("the window is %1 × %2, not %3 × %4")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(size.width())
                    .arg(size.height());
            }
            const QList<int> deal = readTray(image, scale.toDouble());
            return deal.contains(-1) ? QStringLiteral("the tray is not dealt: %1").arg(listed(deal))
                                     : QString();
        },
        first, ProgramWindow::StartPatienceMs);
}

QList<int> tst_Scale::readTray(const QImage &screen, double scale) const
{
    QList<int> deal;
    for (int j = 0; j < Pieces; ++j) {
        int nearest = -1;
        double least = std::numeric_limits<double>::max();
        for (int n = 0; n < Pieces; ++n) {
            const double distance =
                distanceFromPiece(screen, drawingArea(traySlot(j)), n, scale, m_double);
            if (distance < least) {
                least = distance;
                nearest = n;
            }
        }
        deal << (least < 8.0 ? nearest : -1);
    }
    return deal;
}

// At 2 device pixels to the pixel, a tray slot shows its piece of the double picture exactly,
// which holds detail that the piece of the picture enlarged lacks.
void tst_Scale::traySlotsAtTwiceShowTheDoublePicture()
{
    LiveWindow window(m_program);
    QImage screen;
    const QString failed = start(window, QStringLiteral("2"), &screen);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    const QList<int> deal = readTray(screen, 2);
    for (int j = 0; j < Pieces; ++j) {
        const QRect shown(drawingArea(traySlot(j)).topLeft() * 2, QSize(AreaSize, AreaSize) * 2);
        const QRect piece(pieceArea(deal[j]).topLeft() * 2, shown.size());
        const QImage enlarged =
            m_single.copy(pieceArea(deal[j])).scaled(shown.size(), Qt::IgnoreAspectRatio);
        QVERIFY2(screen.copy(shown) == m_double.copy(piece),
            qPrintable(QStringLiteral("slot %1 is not piece %2 of the double picture, pixel for "
                                      "pixel")
                           .arg(j)
                           .arg(deal[j])));
        QVERIFY2(enlarged != m_double.copy(piece),
            qPrintable(QStringLiteral("piece %1 of the double picture is the picture's enlarged")
                           .arg(deal[j])));
    }
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
}

void tst_Scale::finishedBoardAtOtherScales_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("at 1.25, scaled down") << QStringLiteral("1.25");
    QTest::newRow("at 1.5, scaled down") << QStringLiteral("1.5");
    QTest::newRow("at 3, scaled up") << QStringLiteral("3");
}

// The whole game played with the mouse at a scale factor: every piece comes from the double
// picture (much nearer to it, smoothly scaled, than to the picture scaled), and the finished
// board shows no pixel of a cell's empty face: the pieces meet their frames.
void tst_Scale::finishedBoardAtOtherScales()
{
    QFETCH(QString, scale);
    const double factor = scale.toDouble();
    LiveWindow window(m_program);
    QImage screen;
    const QString failed = start(window, scale, &screen);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QRect firstCell = devicePixels(drawingArea(cell(0)), factor);
    const QRgb emptyFace = screen.pixel(firstCell.center());

    const QList<int> deal = readTray(screen, factor);
    const auto centre = [factor](const QRect &box) {
        return (QPointF(box.center()) * factor).toPoint();
    };
    for (int j = 0; j < Pieces; ++j) {
        const int n = deal[j];
        const QString dragged = window.drag(centre(traySlot(j)), centre(cell(n)));
        QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
        const QString placed = window.waitUntil([&](const QImage &image) {
            const double distance =
                distanceFromPiece(image, drawingArea(cell(n)), n, factor, m_double);
            return distance < 8.0
                ? QString()
                : QStringLiteral("cell %1 is %2 a channel from its piece").arg(n).arg(distance);
        });
        QVERIFY2(placed.isEmpty(),
            qPrintable(QStringLiteral("slot %1 dragged to cell %2: %3").arg(j).arg(n).arg(placed)));
    }

    screen = window.grab();
    for (int n = 0; n < Pieces; ++n) {
        const QRect area = drawingArea(cell(n));
        const double fromDouble = distanceFromPiece(screen, area, n, factor, m_double);
        const double fromSingle = distanceFromPiece(screen, area, n, factor, m_single);
        QVERIFY2(fromDouble < 1.5 && fromDouble * 1.5 < fromSingle,
            qPrintable(QStringLiteral("cell %1 is %2 a channel from the double picture, %3 from "
                                      "the picture")
                           .arg(n)
                           .arg(fromDouble)
                           .arg(fromSingle)));
    }
    // Between the pieces there are only their frames.
    const QRect board = devicePixels(QRect(BoardTopLeft, PictureSize), factor);
    for (int y = board.top(); y <= board.bottom(); ++y) {
        for (int x = board.left(); x <= board.right(); ++x) {
            QVERIFY2(screen.pixel(x, y) != emptyFace,
                qPrintable(QStringLiteral("the board shows a cell's empty face at (%1, %2)")
                               .arg(x)
                               .arg(y)));
        }
    }
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
}

QTEST_MAIN(tst_Scale)
#include "tst_scale.moc"
