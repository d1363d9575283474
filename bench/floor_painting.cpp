// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "bench/floor_painting.h"

#include "tests/window_layout.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QWidget>
#include <qdrawutil.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace floorpainting {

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
        PanelText(const QString &text, const QFont &font, int width) : m_font(font), m_width(width)
        {
            m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            for (const QString &paragraph : text.split(u'\n'))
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
                for (QTextLine line = layout.createLine(); line.isValid();
                     line = layout.createLine()) {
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

} // namespace

QString description()
{
    return QString::fromUtf16(Description);
}

void paintTitle(QPainter &painter, const QWidget &widget)
{
    painter.fillRect(TitleStrip, TitleColour);
    painter.setPen(widget.palette().buttonText().color());
    painter.drawText(TitleStrip, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
        QString::fromUtf16(TitleCaption));
}

void paintClearButton(QPainter &painter, const QWidget &widget, Focus focus)
{
    QStyleOptionButton option;
    option.initFrom(&widget);
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.state |= QStyle::State_Raised;
    option.rect = ClearButton;
    option.palette.setColor(QPalette::Button, ClearColour);
    option.text = QString::fromUtf16(ClearCaption);
    if (focus == Focus::Without) {
        widget.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &widget);
        return;
    }
    // The focus mark is the inverse of the painter's background, which a button's own painter
    // has in the button's colour.
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    painter.save();
    painter.setBackground(ClearColour);
    widget.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &widget);
    painter.restore();
}

void paintTextPanel(QPainter &painter, const QWidget &widget, const QString &text)
{
    const int frame = FrameWidth;
    const int bar = widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &widget);
    const int margin = 4;
    qDrawWinPanel(&painter, TextPanel, widget.palette(), true);
    const QRect inside = TextPanel.adjusted(frame, frame, -frame, -frame);
    const QRect view = inside.adjusted(0, 0, -bar, 0);
    painter.fillRect(view, widget.palette().base());

    PanelText panel(text, widget.font(), view.width() - 2 * margin);
    // The paragraphs that show, from the top margin down.
    painter.save();
    painter.setClipRect(view);
    painter.setPen(widget.palette().text().color());
    QPointF origin = view.topLeft() + QPointF(margin, margin);
    for (int p = 0; p < panel.paragraphs() && origin.y() <= view.bottom(); ++p) {
        const QTextLayout &layout = panel.paragraph(p);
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
    for (int p = panel.paragraphs() - 1; p >= 0 && y <= visible; --p) {
        const QTextLayout &layout = panel.paragraph(p);
        y += layout.boundingRect().height();
        for (int l = 0; l < layout.lineCount(); ++l) {
            if (y - layout.lineAt(l).y() <= visible)
                ++fromBottom;
        }
    }
    QStyleOptionSlider slider;
    slider.initFrom(&widget);
    slider.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    // The style draws a scroll bar's parts from the top left corner of its own rectangle.
    slider.rect = QRect(0, 0, bar, inside.height());
    slider.orientation = Qt::Vertical;
    slider.minimum = 0;
    slider.maximum = panel.knownLines() - fromBottom;
    slider.pageStep = fromBottom;
    slider.singleStep = 1;
    slider.subControls = QStyle::SC_All;
    painter.save();
    painter.translate(view.right() + 1, inside.top());
    widget.style()->drawComplexControl(QStyle::CC_ScrollBar, &slider, &painter, &widget);
    painter.restore();
}

void paintWindow(QPainter &painter, const QWidget &widget, const QRect &dirty, Focus focus,
    const QImage &box, const QString &text)
{
    painter.fillRect(dirty, QColor(FormBackground));
    paintTitle(painter, widget);
    paintClearButton(painter, widget, focus);
    for (int i = 0; i < Pieces; ++i)
        painter.drawImage(cell(i).topLeft(), box);
    paintTextPanel(painter, widget, text);
}

QImage sunkenBox(const QWidget &widget)
{
    QImage box(BoxSize, BoxSize, QImage::Format_RGB32);
    QPainter painter(&box);
    qDrawWinPanel(&painter, box.rect(), widget.palette(), true, &widget.palette().button());
    return box;
}

} // namespace floorpainting
