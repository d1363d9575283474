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
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QWidget>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace windowlayout;

// The title strip's and the clear button's colours.
constexpr QColor TitleColour(255, 192, 128);
constexpr QColor ClearColour(255, 0, 0);

const char16_t *const TitleCaption = u"ИТ - пъзел, drag and drop";
const char16_t *const ClearCaption = u"Изчисти";
const char16_t *const Description =
    u"Съвременните редактори неизменно използват функцията \"Drag and Drop\"  (буквално "
    u"„влачи и пусни”). Чрез нея предварително маркиран обект, посредством влачене се "
    u"премества в желана позиция.\n"
    u"Пъзел е вид игра, в която множество части трябва да бъдат правилно подредени, така че да "
    u"образуват предварително известно изображение. В компютъризирана версия всяка част на "
    u"изображението се влачи до правилното място.\n"
    u"Тема на проекта: ИТ - Drag and Drop, пъзел.\n"
    u"Проектът да дава възможност за автоматична начална промяна местоположението на отделните "
    u"части.\n"
    u"В примерния проект е използвана репродукция на \"Нощна стража\". В централната част са "
    u"поставени един до друг множество празни правоъгълници. От двете страни, в малки "
    u"правоъгълници, са наредени различните части на репродукцията.\n"
    u"Всяка част може да бъде преместена чрез технологията Drag and Drop. Ако избраната част "
    u"не е поставена върху правилното място автоматично се връща в началната си позиция.\n"
    u"Конкретната репродукция е избрана заради тъмния си фон - оригиналът е престоял дълги "
    u"години в избено помещение. Тази особеност предопределя факта, че голяма област частите "
    u"си приличат, което от своя страна повишава трудността на пъзела.\n";

// The text panel's paragraphs, each broken into lines at the panel's width only when it is
// needed, as a plain text box does: the first frame shows the first paragraphs, and the scroll
// bar's page is what fits of the last ones.
class PanelText
{
public:
    PanelText(const QFont &font, int width) : m_font(font), m_width(width)
    {
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (const QString &paragraph : QString::fromUtf16(Description).split(u'\n'))
            m_paragraphs.emplace_back(std::make_unique<QTextLayout>(paragraph, m_font));
    }

    int paragraphs() const { return static_cast<int>(m_paragraphs.size()); }

    // The paragraph, laid out, with its lines from the top of the paragraph.
    const QTextLayout &paragraph(int index)
    {
        QTextLayout &layout = *m_paragraphs[static_cast<std::size_t>(index)];
        if (layout.lineCount() == 0) {
            layout.setTextOption(m_option);
            layout.beginLayout();
            qreal height = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(m_width);
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
        }
        return layout;
    }

    // The lines of the paragraphs laid out so far, and one for each of the others.
    int knownLines() const
    {
        int lines = 0;
        for (const auto &layout : m_paragraphs)
            lines += std::max(1, layout->lineCount());
        return lines;
    }

private:
    QFont m_font;
    int m_width;
    QTextOption m_option;
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
};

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
        painter.fillRect(event->rect(), QColor(FormBackground));
        paintTitle(painter);
        paintButton(painter);
        // One sunken box, painted once and copied to each of the 60 places.
        QImage box(BoxSize, BoxSize, QImage::Format_RGB32);
        {
            QPainter boxPainter(&box);
            qDrawWinPanel(&boxPainter, box.rect(), palette(), true, &palette().button());
        }
        for (int i = 0; i < Pieces; ++i)
            painter.drawImage(cell(i).topLeft(), box);
        // Each slot over the ones before it, as the game makes them.
        for (int slot = 0; slot < Pieces; ++slot) {
            painter.drawImage(traySlot(slot).topLeft(), box);
            painter.drawImage(
                drawingArea(traySlot(slot)).topLeft(), m_picture, pieceArea(m_deal[slot]));
        }
        paintTextPanel(painter);
    }

private:
    void paintTitle(QPainter &painter) const
    {
        painter.fillRect(TitleStrip, TitleColour);
        painter.setPen(palette().buttonText().color());
        painter.drawText(TitleStrip, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
            QString::fromUtf16(TitleCaption));
    }

    void paintButton(QPainter &painter) const
    {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        option.state |= QStyle::State_Raised;
        option.rect = ClearButton;
        option.palette.setColor(QPalette::Button, ClearColour);
        option.text = QString::fromUtf16(ClearCaption);
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }

    void paintTextPanel(QPainter &painter) const
    {
        const int frame = FrameWidth;
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int margin = 4;
        qDrawWinPanel(&painter, TextPanel, palette(), true);
        const QRect inside = TextPanel.adjusted(frame, frame, -frame, -frame);
        const QRect view = inside.adjusted(0, 0, -bar, 0);
        painter.fillRect(view, palette().base());

        PanelText text(font(), view.width() - 2 * margin);
        // The paragraphs that show, from the top margin down.
        painter.save();
        painter.setClipRect(view);
        painter.setPen(palette().text().color());
        QPointF origin = view.topLeft() + QPointF(margin, margin);
        for (int p = 0; p < text.paragraphs() && origin.y() <= view.bottom(); ++p) {
            const QTextLayout &layout = text.paragraph(p);
            layout.draw(&painter, origin, {}, QRectF(view));
            origin.ry() += layout.boundingRect().height();
        }
        painter.restore();

        // The scroll bar's page is the lines that fit from the bottom up, the bottom margin
        // included; its range, the lines known beyond them, counting one for each paragraph
        // not laid out.
        const qreal visible = view.height() - margin - 1;
        qreal y = margin;
        int fromBottom = 0;
        for (int p = text.paragraphs() - 1; p >= 0 && y <= visible; --p) {
            const QTextLayout &layout = text.paragraph(p);
            y += layout.boundingRect().height();
            for (int l = 0; l < layout.lineCount(); ++l) {
                if (y - layout.lineAt(l).y() <= visible)
                    ++fromBottom;
            }
        }
        QStyleOptionSlider slider;
        slider.initFrom(this);
        slider.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        // The style draws a scroll bar's parts from the top left corner of its own rectangle.
        slider.rect = QRect(0, 0, bar, inside.height());
        slider.orientation = Qt::Vertical;
        slider.minimum = 0;
        slider.maximum = text.knownLines() - fromBottom;
        slider.pageStep = fromBottom;
        slider.singleStep = 1;
        slider.subControls = QStyle::SC_All;
        painter.translate(view.right() + 1, inside.top());
        style()->drawComplexControl(QStyle::CC_ScrollBar, &slider, &painter, this);
    }

    std::array<int, Pieces> m_deal;
    QImage m_picture;
};

// Prints the deal that the game's frame shows: for each tray slot, the piece that its drawing
// area shows pixel for pixel.
int printDeal(const bench::ToolOptions &options, const QImage &picture)
{
    const QImage frame = QImage(options.text("deal-of")).convertToFormat(QImage::Format_RGB32);
    if (frame.isNull())
        options.fail(QStringLiteral("cannot read the frame ") + options.text("deal-of"));
    QStringList deal;
    for (int slot = 0; slot < Pieces; ++slot) {
        const QImage shown = frame.copy(drawingArea(traySlot(slot)));
        int piece = 0;
        while (piece < Pieces && picture.copy(pieceArea(piece)) != shown)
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
