// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/picture_box.h"

#include "runtime/accessibility.h"
#include "runtime/form.h"
#include "runtime/keyboard_navigation.h"
#include "runtime/runtime_error.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace formrt {

namespace {

    // The width of a box's sunken panel, inside which it draws.
    constexpr int PanelWidth = 2;

    // Draws the classic sunken panel, two pixels wide, along the inside of a rectangle: the
    // outer ring dark at the top and left and light at the bottom and right, the inner ring in
    // the shadow and midlight colours.
    void drawSunkenPanel(QPainter &painter, const QRect &rect, const QPalette &palette)
    {
        const int x = rect.x();
        const int y = rect.y();
        const int w = rect.width();
        const int h = rect.height();
        if (w < 2 || h < 2)
            return;
        // Each ring is two lines of one colour meeting at the top left corner, and two of the other
        // meeting at the bottom right; the top left lines stop one pixel short of the far corners.
        const auto ring = [&](int inset, const QColor &topLeft, const QColor &bottomRight) {
            const int left = x + inset;
            const int top = y + inset;
            const int right = x + w - 1 - inset;
            const int bottom = y + h - 1 - inset;
            painter.fillRect(left, top, right - left, 1, topLeft);
            painter.fillRect(left, top + 1, 1, bottom - top - 1, topLeft);
            painter.fillRect(left, bottom, right - left + 1, 1, bottomRight);
            painter.fillRect(right, top, 1, bottom - top, bottomRight);
        };
        ring(0, palette.dark().color(), palette.light().color());
        // The inner ring only around a drawing area of at least one pixel.
        if (w > 4 && h > 4)
            ring(1, palette.shadow().color(), palette.midlight().color());
    }

    QImage emptyCanvas(int width, int height)
    {
        QImage canvas(std::max(0, width), std::max(0, height), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        return canvas;
    }

    // The part of an image as an image of its own that shares the image's pixels and keeps them
    // for as long as it lasts: written to, it copies them first.
    QImage viewOf(const QImage &image, const QRect &part)
    {
        auto *kept = new QImage(image);
        return QImage(
            kept->constScanLine(part.y()) + static_cast<qsizetype>(part.x()) * kept->depth() / 8,
            part.width(), part.height(), kept->bytesPerLine(), kept->format(),
            [](void *info) { delete static_cast<QImage *>(info); }, kept);
    }

    // A part of an image blended over a colour at 30 %: each channel 0.3 times the image's and
    // 0.7 times the colour's, rounded half to even.
    QImage faint(const QImage &image, const QRect &part, QRgb background)
    {
        QImage blended = image.copy(part).convertToFormat(QImage::Format_RGB32);
        const auto mix = [](int picture, int colour) {
            const int tenths = 3 * picture + 7 * colour;
            const int whole = tenths / 10;
            const int rest = tenths % 10;
            return whole + (rest > 5 || (rest == 5 && whole % 2 == 1) ? 1 : 0);
        };
        for (int y = 0; y < blended.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(blended.scanLine(y));
            for (int x = 0; x < blended.width(); ++x) {
                row[x] = qRgb(mix(qRed(row[x]), qRed(background)),
                    mix(qGreen(row[x]), qGreen(background)), mix(qBlue(row[x]), qBlue(background)));
            }
        }
        return blended;
    }

    // Draws part of a picture (a rectangle in its pixels) with its top left corner at a point of
    // the painter's coordinates, one picture pixel on one pixel there, on a device of ratio
    // device pixels to the pixel (the widget's devicePixelRatioF(), read as it paints). Above
    // a ratio of 1, a picture that has a rendition at twice its resolution is drawn from that:
    // pixel for pixel at a ratio of 2, smoothly scaled at any other. Otherwise it is the
    // picture's own pixels, as a plain copy; the painter's other settings (clip, opacity,
    // composition) apply either way.
    void drawPicturePart(
        QPainter &painter, qreal ratio, const QPoint &at, const Picture &picture, const QRect &part)
    {
        if (ratio <= 1.0 || picture.doubleResolution().isNull()) {
            painter.drawImage(at, picture.image(), part);
            return;
        }
        // Smooth scaling is exact where each device pixel meets one pixel of the rendition.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(at, part.size()), picture.doubleResolution(),
            QRectF(QPointF(part.topLeft()) * 2, QSizeF(part.size()) * 2));
        painter.restore();
    }

    // How an empty box of one size and palette looks: its panel around the background colour.
    // Boxes alike share it, so each of them paints its background and panel with one copy.
    const QImage &emptyBox(const QSize &size, const QPalette &palette, QPalette::ColorRole role)
    {
        struct Look
        {
            QSize size;
            std::array<QRgb, 5> colours;
            QImage image;
            // The palette and role it was last asked for with: the same palette has the same
            // colours, and is found without reading them.
            qint64 palette;
            QPalette::ColorRole role;
        };
        static std::vector<Look> looks;
        for (Look &look : looks) {
            if (look.size == size && look.palette == palette.cacheKey() && look.role == role)
                return look.image;
        }
        const std::array<QRgb, 5> colours { palette.color(role).rgb(), palette.dark().color().rgb(),
            palette.light().color().rgb(), palette.shadow().color().rgb(),
            palette.midlight().color().rgb() };
        for (Look &look : looks) {
            if (look.size == size && look.colours == colours) {
                look.palette = palette.cacheKey();
                look.role = role;
                return look.image;
            }
        }
        if (looks.size() >= 8)
            looks.erase(looks.begin());
        QImage image(size, QImage::Format_RGB32);
        image.fill(palette.color(role));
        QPainter painter(&image);
        drawSunkenPanel(painter, image.rect(), palette);
        painter.end();
        looks.push_back({ size, colours, image, palette.cacheKey(), role });
        return looks.back().image;
    }

} // namespace

// The widget of a picture box. It paints its own background, panel and pictures: a box that
// filled its background automatically would count as opaque, and each box shown or hidden
// would make the window work out again which of its parts the boxes cover. It takes the focus
// only from the keyboard, and shows it then; the arrow keys move it on through the box's array.
class PictureBoxWidget : public DescribedWidget
{
public:
    explicit PictureBoxWidget(QWidget *parent) : DescribedWidget(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setAccessibleRole(this, QAccessible::Graphic);
    }

    void setBox(const PictureBox *box) { m_box = box; }
    bool showsFocus() const { return hasFocus() && m_keyboardFocus; }

    QString description() const override
    {
        return m_box->m_canvas.isNull() ? m_box->m_blankDescription : m_box->m_paintedDescription;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!size().isEmpty())
            painter.drawImage(0, 0, emptyBox(size(), palette(), m_box->backColorRole()));
        // The canvas has the drawing area's size; the Picture may be larger and is cut off.
        const QRect area = m_box->contentsArea();
        if (m_box->m_canvas.isNull() && m_box->Picture().isNull())
            m_box->paintHint(painter, area);
        if (!m_box->Picture().isNull()) {
            painter.save();
            painter.setClipRect(area);
            drawPicturePart(painter, devicePixelRatioF(), area.topLeft(), m_box->Picture(),
                m_box->Picture().image().rect());
            painter.restore();
        }
        if (!m_box->m_canvas.isNull())
            drawCanvas(painter, area);
        if (showsFocus())
            drawFocusMark(painter, area.adjusted(1, 1, -1, -1));
    }

    void focusInEvent(QFocusEvent *event) override
    {
        switch (event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_keyboardFocus = true;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            // The focus comes back as it had left.
            break;
        default:
            m_keyboardFocus = false;
            break;
        }
        QWidget::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (!isArrowKey(event->key(), event->modifiers())) {
            QWidget::keyPressEvent(event);
            return;
        }
        if (Control *next = elementToward(*m_box, event->key())) {
            const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
            next->widget()->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
    }

private:
    // The canvas at the drawing area. A screen of more device pixels than pixels shows it at its
    // own resolution, from the pictures painted into it, where the box knows them all.
    void drawCanvas(QPainter &painter, const QRect &area) const
    {
        const qreal ratio = devicePixelRatioF();
        if (ratio <= 1.0 || !m_box->m_paintingsComplete
            || (m_box->m_base.picture.isNull() && m_box->m_parts.empty())) {
            painter.drawImage(area.topLeft(), m_box->m_canvas);
            return;
        }
        painter.save();
        painter.setClipRect(area);
        if (!m_box->m_base.picture.isNull())
            drawPicturePart(
                painter, ratio, area.topLeft(), m_box->m_base.picture, m_box->m_base.part);
        for (const PictureBox::Painting &painting : m_box->m_parts) {
            drawPicturePart(
                painter, ratio, area.topLeft() + painting.at, painting.picture, painting.part);
        }
        painter.restore();
    }

    // The classic focus mark: a rectangle of every other pixel, each the inverse of what it
    // covers, so that it shows on any picture.
    static void drawFocusMark(QPainter &painter, const QRect &rect)
    {
        if (rect.width() < 1 || rect.height() < 1)
            return;
        QPolygon dots;
        const auto dot = [&](int x, int y) {
            if ((x + y) % 2 == 0)
                dots << QPoint(x, y);
        };
        for (int x = rect.left(); x <= rect.right(); ++x) {
            dot(x, rect.top());
            if (rect.bottom() != rect.top())
                dot(x, rect.bottom());
        }
        for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
            dot(rect.left(), y);
            if (rect.right() != rect.left())
                dot(rect.right(), y);
        }
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.setPen(QPen(Qt::white, 0));
        painter.drawPoints(dots);
        painter.restore();
    }

    const PictureBox *m_box = nullptr;
    bool m_keyboardFocus = false;
};

PictureBox::PictureBox(Form &form, const ControlName &name)
    : Control(form, new PictureBoxWidget(form.window()), name)
{
    static_cast<PictureBoxWidget *>(widget())->setBox(this);
}

bool PictureBox::showsFocus() const
{
    return static_cast<const PictureBoxWidget *>(widget())->showsFocus();
}

void PictureBox::SetAccessibleDescription(const QString &blank, const QString &painted)
{
    m_blankDescription = blank;
    m_paintedDescription = painted;
    tellChanges(widget());
}

void PictureBox::SetPicture(const formrt::Picture &picture)
{
    m_picture = picture;
    widget()->update();
}

void PictureBox::PaintPicture(const formrt::Picture &picture, Twips X1, Twips Y1,
    std::optional<Twips> Width1, std::optional<Twips> Height1, std::optional<Twips> X2,
    std::optional<Twips> Y2, std::optional<Twips> Width2, std::optional<Twips> Height2)
{
    if (picture.isNull()) {
        throw RuntimeError(RuntimeError::Kind::InvalidArgument,
            QStringLiteral("%1 was given no picture to paint").arg(codeName()));
    }
    const QImage &image = picture.image();
    const QRect source(toPixels(X2.value_or(0)), toPixels(Y2.value_or(0)),
        Width2 ? toPixels(*Width2) : image.width(), Height2 ? toPixels(*Height2) : image.height());
    if (source.width() < 0 || source.height() < 0) {
        throw RuntimeError(RuntimeError::Kind::InvalidArgument,
            QStringLiteral("%1 was given a negative size to paint").arg(codeName()));
    }
    // The copy is one to one: a destination size, where one is given, must be the source's.
    if ((Width1 && toPixels(*Width1) != source.width())
        || (Height1 && toPixels(*Height1) != source.height())) {
        throw RuntimeError(RuntimeError::Kind::InvalidArgument,
            QStringLiteral("%1 cannot stretch a picture it paints").arg(codeName()));
    }
    // Only the pixels of the source rectangle that lie inside the picture are copied.
    const QRect inside = source.intersected(image.rect());
    if (inside.isEmpty() || canvasSize().isEmpty())
        return;
    const QRect painted(
        QPoint(toPixels(X1), toPixels(Y1)) + (inside.topLeft() - source.topLeft()), inside.size());
    const QRect area(QPoint(), canvasSize());
    if (image.format() == QImage::Format_RGB32 && painted.contains(area)) {
        // A painting that covers the whole drawing area with an opaque picture leaves the
        // picture's own pixels there: the canvas shares them, and copies them only when it is
        // painted over in part.
        const QRect shown(inside.topLeft() - painted.topLeft(), area.size());
        m_canvas = viewOf(image, shown);
        m_base = { picture, shown, QPoint() };
        m_parts.clear();
        m_paintingsComplete = true;
        widget()->update();
        tellChanges(widget());
        return;
    }
    recordPainting(picture, painted.intersected(area), inside.topLeft() - painted.topLeft());
    if (m_canvas.isNull()) {
        // A first painting that covers the whole drawing area with an opaque picture leaves
        // nothing transparent, and such a canvas is shown with a plain copy.
        m_canvas = !image.hasAlphaChannel() && painted.contains(area)
            ? QImage(area.size(), QImage::Format_RGB32)
            : emptyCanvas(area.width(), area.height());
    }
    if (image.format() == QImage::Format_RGB32 && m_canvas.format() == QImage::Format_RGB32) {
        // Opaque onto opaque: the rows are copied as they are.
        const QRect copied = painted.intersected(m_canvas.rect());
        const QPoint from = inside.topLeft() + (copied.topLeft() - painted.topLeft());
        const auto rowBytes = static_cast<std::size_t>(copied.width()) * 4;
        for (int row = 0; row < copied.height(); ++row) {
            std::memcpy(m_canvas.scanLine(copied.top() + row) + copied.left() * 4,
                image.constScanLine(from.y() + row) + from.x() * 4, rowBytes);
        }
    } else {
        QPainter painter(&m_canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(painted.topLeft(), image, inside);
    }
    widget()->update();
    tellChanges(widget());
}

void PictureBox::recordPainting(
    const formrt::Picture &picture, const QRect &painted, const QPoint &offset)
{
    if (m_canvas.isNull()) {
        m_base = {};
        m_parts.clear();
        m_paintingsComplete = true;
    }
    if (!m_paintingsComplete)
        return;
    if (picture.image().hasAlphaChannel() || m_parts.size() >= MaxPaintings) {
        m_base = {};
        m_parts.clear();
        m_paintingsComplete = false;
        return;
    }
    m_parts.push_back({ picture, painted.translated(offset), painted.topLeft() });
}

void PictureBox::Cls()
{
    if (m_canvas.isNull())
        return;
    m_canvas = QImage();
    m_base = {};
    m_parts.clear();
    widget()->update();
    tellChanges(widget());
}

void PictureBox::hintsChanged()
{
    if (m_canvas.isNull() && m_picture.isNull())
        widget()->update();
}

void PictureBox::paintHint(QPainter &painter, const QRect &area) const
{
    const std::optional<PicturePart> hint = form().hintOf(*this);
    if (!hint || hint->picture.isNull()) {
        m_hint = QImage();
        return;
    }
    const QImage &image = hint->picture.image();
    // Where PaintPicture would paint the part: from the drawing area's top left corner, cut off
    // at the picture's edge and the drawing area's.
    const QRect source(
        toPixels(hint->left), toPixels(hint->top), toPixels(hint->width), toPixels(hint->height));
    const QRect part =
        source.intersected(image.rect()).intersected(QRect(source.topLeft(), canvasSize()));
    if (part.isEmpty())
        return;
    const QRgb background = widget()->palette().color(backColorRole()).rgb();
    // On a screen of more device pixels than pixels, the hint is blended from the picture's
    // rendition at twice the resolution, where it has one, as its pieces are painted.
    const bool sharp =
        widget()->devicePixelRatioF() > 1.0 && !hint->picture.doubleResolution().isNull();
    const QImage &from = sharp ? hint->picture.doubleResolution() : image;
    const int scale = sharp ? 2 : 1;
    const QRect fromPart(part.topLeft() * scale, part.size() * scale);
    if (m_hint.isNull() || m_hintSource != from.cacheKey() || m_hintPart != fromPart
        || m_hintBackground != background) {
        m_hint = faint(from, fromPart, background);
        m_hintSource = from.cacheKey();
        m_hintPart = fromPart;
        m_hintBackground = background;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sharp);
    painter.drawImage(
        QRectF(area.topLeft() + (part.topLeft() - source.topLeft()), part.size()), m_hint);
    painter.restore();
}

QImage PictureBox::canvas() const
{
    if (!m_canvas.isNull())
        return m_canvas;
    return emptyCanvas(canvasSize().width(), canvasSize().height());
}

QRect PictureBox::contentsArea() const
{
    return widget()->rect().adjusted(PanelWidth, PanelWidth, -PanelWidth, -PanelWidth);
}

QSize PictureBox::canvasSize() const
{
    // The drawing area of the widget that the box's size in twips gives, inside the panel: the
    // widget itself may still stand as it stood while the box was set aside.
    const QSize area(std::max(0, toPixels(Width())) - 2 * PanelWidth,
        std::max(0, toPixels(Height())) - 2 * PanelWidth);
    return area.boundedTo(QSize(MaxCanvasPixels, MaxCanvasPixels));
}

void PictureBox::copySettingsFrom(const Control &model)
{
    Control::copySettingsFrom(model);
    const auto &box = static_cast<const PictureBox &>(model);
    if (m_picture.image().cacheKey() != box.m_picture.image().cacheKey()) {
        m_picture = box.m_picture;
        widget()->update();
    }
    SetAccessibleDescription(box.m_blankDescription, box.m_paintedDescription);
}

void PictureBox::discardContents()
{
    Cls();
    if (!m_picture.isNull()) {
        m_picture = formrt::Picture();
        widget()->update();
    }
}

void PictureBox::sizeChanged()
{
    // What is painted stays where it is; a smaller drawing area cuts it off.
    const QSize size = canvasSize();
    if (m_canvas.isNull() || size == m_canvas.size())
        return;
    QImage resized = emptyCanvas(size.width(), size.height());
    QPainter painter(&resized);
    painter.drawImage(0, 0, m_canvas);
    painter.end();
    m_canvas = resized;
}

} // namespace formrt
