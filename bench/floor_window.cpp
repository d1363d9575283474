// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The window's own floor: the least work that shows the game's first frame, pixel for pixel.
// One widget in the form's colour paints, with one painter, the title strip and the clear
// button with their captions, the 30 board cells and the 30 tray slots as sunken boxes, the 30
// pieces of the picture in the slots, and the text panel: its frame, its scroll bar and the
// lines of the description that it shows. The picture is decoded as the game decodes it and the
// text is in the game's face through the game's own font set-up (the runtime's), so that only
// the work of making, laying out and painting controls is left out. startup.sh times it beside
// the game and compares their first frames.
//
//   mozaro_floor_window [--deal P0,P1,...,P29]
//   mozaro_floor_window --deal-of FRAME
//
// --deal names the piece that each tray slot shows, slot by slot (by default slot i shows piece
// i); given the game's deal it shows the game's first frame. --deal-of prints the deal that a
// frame of the game shows (a binary PPM of its window, as mozaro_first_frame --frame writes it),
// for each tray slot the piece whose pixels it shows, and ends.
#include "bench/floor_painting.h"
#include "bench/tool_options.h"
#include "runtime/application.h"
#include "runtime/jpeg_decoder.h"
#include "tests/window_layout.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QStyleFactory>
#include <QWidget>

#include <array>
#include <cstdio>
#include <utility>

namespace {

using namespace windowlayout;

class FloorWindow : public QWidget
{
public:
    FloorWindow(const std::array<int, Pieces> &deal, QImage picture)
        : m_deal(deal), m_picture(std::move(picture))
    {
        setFixedSize(ClientSize);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // One sunken box, painted once and copied to each of the 60 places.
        const QImage box = floorpainting::sunkenBox(*this);
        floorpainting::paintWindow(painter, *this, event->rect(), floorpainting::Focus::Without,
            box, floorpainting::description());
        // Each slot over the ones before it, as the game makes them. On a screen of more device
        // pixels than pixels the pieces come from the picture at twice the resolution, scaled
        // smoothly to the device, as the game paints them.
        const bool doubled = devicePixelRatioF() > 1.0;
        if (doubled && m_double.isNull())
            m_double = formrt::decodeJpeg(QStringLiteral(":/picture@2x.jpg"));
        for (int slot = 0; slot < Pieces; ++slot) {
            painter.drawImage(traySlot(slot).topLeft(), box);
            const QRect piece = pieceArea(m_deal[slot]);
            const QPoint at = drawingArea(traySlot(slot)).topLeft();
            if (doubled) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(at, piece.size()), m_double,
                    QRectF(QPointF(piece.topLeft()) * 2, QSizeF(piece.size()) * 2));
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            } else {
                painter.drawImage(at, m_picture, piece);
            }
        }
    }

private:
    std::array<int, Pieces> m_deal;
    QImage m_picture;
    QImage m_double;
};

// Prints the deal that the game's frame shows: for each tray slot, the piece that its drawing
// area shows pixel for pixel.
int printDeal(const bench::ToolOptions &options, const QImage &picture)
{
    const QImage frame = QImage(options.text("deal-of")).convertToFormat(QImage::Format_RGB32);
    if (frame.isNull())
        options.fail(QStringLiteral("cannot read the frame ") + options.text("deal-of"));
    // A frame at twice the scale shows the pieces of the picture at twice the resolution.
    const int scale = frame.width() / ClientSize.width();
    const QImage pieces = scale == 2 ? formrt::decodeJpeg(QStringLiteral(":/picture@2x.jpg"))
                                           .convertToFormat(QImage::Format_RGB32)
                                     : picture;
    const auto scaled = [scale](const QRect &rect) {
        return QRect(rect.topLeft() * scale, rect.size() * scale);
    };
    QStringList deal;
    for (int slot = 0; slot < Pieces; ++slot) {
        const QImage shown = frame.copy(scaled(drawingArea(traySlot(slot))));
        int piece = 0;
        while (piece < Pieces && pieces.copy(scaled(pieceArea(piece))) != shown)
            ++piece;
        if (piece == Pieces)
            options.fail(QStringLiteral("tray slot %1 shows no piece of the picture").arg(slot));
        deal << QString::number(piece);
    }
    std::printf("%s\n", qPrintable(deal.join(u',')));
    return 0;
}

// The deal that --deal names, one piece for each tray slot.
std::array<int, Pieces> dealOf(const bench::ToolOptions &options)
{
    std::array<int, Pieces> deal {};
    const QStringList pieces = options.text("deal").split(u',');
    if (pieces.size() != Pieces)
        options.fail(QStringLiteral("--deal takes 30 pieces"));
    for (int slot = 0; slot < Pieces; ++slot) {
        bool ok = false;
        deal[slot] = pieces[slot].toInt(&ok);
        if (!ok || deal[slot] < 0 || deal[slot] >= Pieces)
            options.fail(QStringLiteral("--deal takes the pieces 0 to 29"));
    }
    return deal;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::array<int, Pieces> deal {};
    for (int slot = 0; slot < Pieces; ++slot)
        deal[slot] = slot;
    // Started without options, as it is timed, it reads no command line at all.
    if (argc > 1) {
        const bench::ToolOptions options(argc, argv, "mozaro_floor_window",
            "The least work that shows the game's first frame: one widget and one painter.",
            {
                { "deal", "P0,...,P29", "", "the piece in each tray slot" },
                { "deal-of", "FRAME", "",
                    "print the deal that a frame of the game shows, and end" },
            });
        if (!options.text("deal-of").isEmpty())
            return printDeal(options, formrt::decodeJpeg(QStringLiteral(":/picture.jpg")));
        if (!options.text("deal").isEmpty())
            deal = dealOf(options);
    }

    // The game's style and its font set-up: its own face, through a font configuration of its
    // own, as the window's font of 12 points.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    formrt::ApplicationSettings settings;
    settings.name = QStringLiteral("mozaro_floor_window");
    settings.font = QFont(QStringLiteral("Times New Roman"), 12, QFont::Normal, false);
    settings.fonts = QStringList { QStringLiteral(":/fonts/LiberationSerif-Regular.ttf") };
    formrt::configureApplication(settings);

    FloorWindow window(deal, formrt::decodeJpeg(QStringLiteral(":/picture.jpg")));
    window.show();
    return QApplication::exec();
}
