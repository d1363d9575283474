// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// Paints the puzzle picture, a dark group scene in the manner of an old master, and writes it
// as picture.jpg: JFIF 1.01, baseline, 4:2:0, 72 dpi, no thumbnail, one comment holding the
// picture's address, and exactly TargetSize bytes. It writes the same scene at twice the
// resolution too (600 × 500, for screens of more than one device pixel to the pixel), in the
// same form but of whatever size it comes to.
//
// Usage: make_picture PICTURE_FILE DOUBLE_FILE
//
// The scene is painted at three times its final size and averaged down in 3 × 3 blocks, which
// softens the edges like brushwork; then a fine canvas grain goes on top. Only the grain varies
// while the file size is fitted: its strength is bisected until the file comes near the
// target, then its seeds are tried in order from 1 until the size is exact. The double
// resolution is painted at six times, averaged down the same way, and given the grain of that
// strength and seed at its own pixels. Every step is deterministic, so the same build always
// writes the same bytes.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRadialGradient>
#include <QSaveFile>
#include <QString>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <optional>

namespace {

constexpr int Width = 300;
constexpr int Height = 250;
// Each pixel of a rendition is the mean of Oversampling × Oversampling painted ones.
constexpr int Oversampling = 3;
constexpr int DoubleResolution = 2;
// Counts the whole file: headers, tables, the comment with Address and the image data. A change to
// the scene, the quality or the address moves the size, and the fit has to find a new strength and
// seed.
constexpr qsizetype TargetSize = 16016;
// Feeds the joints of the masonry and the brush strokes. The grain has generators of its own, so
// trying grain seeds leaves the scene as it is.
constexpr std::uint64_t SceneSeed = 1642;
constexpr int Quality = 90;
// Bounds the search: each seed costs one full encoding, and after this one the program gives up
// with an error.
constexpr std::uint64_t LastGrainSeed = 5000;
constexpr char Address[] = "https://mozaro.example/gallery/the-company";

// SplitMix64: small, fast and the same on every platform, unlike the distributions of <random>.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }

    // Each call adds a fixed odd constant to the state and scrambles a copy of it with shifts and
    // multiplications. Overflow wraps modulo 2^64, as it does for unsigned types, and the method
    // counts on that. The n-th value depends on nothing but the seed and n, so one extra draw
    // anywhere shifts all that follow.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [low, high).
    double uniform(double low, double high)
    {
        // The shift keeps the top 53 bits, which a double holds exactly, and the factor 2^-53
        // brings them below 1. If the shifted value is 2^52, the fraction is 0.5, and uniform(0.5,
        // 1.4) gives 0.95.
        return low + (high - low) * double(next() >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t m_state;
};

// Interpolates each channel, alpha included, from a at t = 0 to b at t = 1. Nothing clamps t, so a
// value outside 0 to 1 runs past the two colours, and callers must keep their factors in range.
// For mix(Wall, Umber, 0.6) the red channel is 60 + (40 - 60) * 0.6 = 48.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Takes the colour by value, so the shared Paint constants stay as they are. The new alpha
// replaces the old one and is not multiplied with it.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The palette of the scene: warm earth colours, deep shadows, one strong accent of red and one
// of yellow gold.
namespace Paint {
    const QColor Shadow(14, 9, 5);
    const QColor Umber(40, 26, 14);
    const QColor Wall(60, 42, 24);
    const QColor WallLit(112, 84, 50);
    const QColor Coat(22, 17, 13);
    const QColor CoatLit(70, 56, 40);
    // Pairs such as Skin and SkinShade are the two ends of a mix that a figure's light steers. At
    // light 0.5 the red of the skin is 122 + (236 - 122) * 0.5 = 179.
    const QColor Skin(236, 184, 140);
    const QColor SkinShade(122, 74, 46);
    const QColor Linen(236, 226, 200);
    const QColor LinenShade(120, 110, 92);
    const QColor Gold(244, 218, 140);
    const QColor GoldShade(150, 112, 44);
    const QColor Red(196, 40, 28);
    const QColor RedShade(96, 18, 12);
    const QColor Steel(196, 192, 180);
    const QColor SteelShade(52, 50, 46);
    const QColor Wood(96, 66, 36);
} // namespace Paint

// Broad, Tall and Feathered share one branch of drawHat: Tall raises the crown and Feathered adds
// a plume. Bare still draws something, a cap of hair.
enum class Hat { Broad, Tall, Helmet, Feathered, Bare };
enum class Collar { Flat, Ruff, None };

// One member of the company, drawn from the shoulders up (and further down when nothing hides
// the body). Unit is the height of the head in pixels; light is how much of the light from
// the upper left reaches the figure, from 0 (lost in the dark) to 1.
struct Figure
{
    // Figures are written as positional initialiser lists, so a new field in the middle would
    // shift the values after it. The fields from coat on have defaults, which lets the tables
    // leave them out. This one is the centre line of the figure.
    double x;
    // The centre of the face, not the top of the head; collar, body and hat are placed from it in
    // multiples of unit.
    double headY;
    double unit;
    double light;
    Hat hat;
    Collar collar;
    QColor coat = Paint::Coat;
    // The sign also picks the side of the arm in drawBody, where 0 counts as right.
    double turn = 0.0; // -1 looks left, 1 looks right
    double tilt = 0.0; // hat tilt in degrees
    bool beard = false;
};

// Takes radii, not diameters. It leaves the painter without a pen and with this brush, so a caller
// that wants an outline or a line next must set the pen again.
void fillEllipse(
    QPainter &painter, const QPointF &centre, double rx, double ry, const QBrush &brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(centre, rx, ry);
}

// The focal point sits 0.45 of the radius to the left and above the centre, which puts the
// highlight on the upper left. For a radius of 10 that is about 6.4 away, still inside the circle.
// The gradient uses painter coordinates, so the centre has to match the shape it fills.
QRadialGradient litGradient(
    const QPointF &centre, double radius, const QColor &lit, const QColor &shade)
{
    QRadialGradient gradient(centre, radius, centre + QPointF(-radius * 0.45, -radius * 0.45));
    gradient.setColorAt(0.0, lit);
    gradient.setColorAt(1.0, shade);
    return gradient;
}

void drawBackground(QPainter &painter, Random &random)
{
    using namespace Paint;
    // A new QImage holds undefined pixels. This opaque fill and the wall over it give the whole
    // canvas a colour, which is why the background must be painted first.
    painter.fillRect(QRectF(0, 0, Width, Height), Umber);

    // The wall: lighter where the light falls, upper middle.
    QRadialGradient wallLight(QPointF(150, 40), 170);
    wallLight.setColorAt(0.0, Wall);
    wallLight.setColorAt(0.55, mix(Wall, Umber, 0.6));
    wallLight.setColorAt(1.0, Shadow);
    painter.fillRect(QRectF(0, 0, Width, Height), wallLight);

    // Courses of masonry, faintly.
    painter.setBrush(Qt::NoBrush);
    // Twelve courses of 13 pixels, from y = 6 on.
    for (int row = 0; row < 12; ++row) {
        const double y = 6 + row * 13.0;
        painter.setPen(QPen(withAlpha(Shadow, 0.35), 0.8));
        painter.drawLine(QPointF(0, y), QPointF(Width, y));
        // Odd courses start 14 further right, half of the 28 between joints, so the joints are
        // staggered. The random offset is drawn once a course, in the loop's initialiser; changing
        // the number of courses therefore also changes the brush strokes, which draw from the same
        // generator later.
        for (double x = (row % 2) * 14.0 + random.uniform(0, 6); x < Width; x += 28)
            painter.drawLine(QPointF(x, y), QPointF(x, y + 13));
    }

    // A great arch behind the company, its opening dark.
    QPainterPath arch;
    arch.moveTo(96, 180);
    arch.lineTo(96, 78);
    // Qt counts arc angles anticlockwise from three o'clock. Starting at 180 degrees and sweeping
    // -180 leads from the left springing point (96, 78) over the top at y = 8 to (224, 78), so the
    // arc joins both straight sides without a step.
    arch.arcTo(QRectF(96, 8, 128, 140), 180, -180);
    arch.lineTo(224, 180);
    arch.closeSubpath();
    QLinearGradient archDark(QPointF(100, 20), QPointF(200, 160));
    archDark.setColorAt(0.0, QColor(30, 22, 14));
    archDark.setColorAt(1.0, QColor(8, 6, 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(archDark);
    painter.drawPath(arch);

    // Voussoirs around the arch, lit on the left.
    for (int i = 0; i <= 14; ++i) {
        // Runs from the left end of the arch to the right: i = 0 gives pi, i = 7 the top and i =
        // 14 zero.
        const double angle = std::numbers::pi * (1.0 - i / 14.0);
        const QPointF centre(160, 78);
        // The radii 64 and 70 are those of the opening, so the stones begin at its edge. The sine
        // is negated because y grows downwards: at i = 7 the line runs from (160, 8) up to (160,
        // -4), partly outside the picture.
        const QPointF inner = centre + QPointF(64 * std::cos(angle), -70 * std::sin(angle));
        const QPointF outer = centre + QPointF(76 * std::cos(angle), -82 * std::sin(angle));
        painter.setPen(QPen(withAlpha(mix(WallLit, Shadow, 0.35 + 0.04 * i), 0.9), 1.0));
        painter.drawLine(inner, outer);
    }
    painter.setPen(QPen(withAlpha(WallLit, 0.55), 1.6));
    painter.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree. This arc covers 75 degrees from the top down the left
    // side in the light colour; the dark one below covers the right side from 10 degrees up to the
    // top.
    painter.drawArc(QRectF(90, 2, 140, 152), 90 * 16, 75 * 16);
    painter.setPen(QPen(withAlpha(Shadow, 0.8), 1.6));
    painter.drawArc(QRectF(90, 2, 140, 152), 10 * 16, 80 * 16);

    // A pilaster on the right with its capital.
    QLinearGradient pilaster(QPointF(246, 0), QPointF(276, 0));
    pilaster.setColorAt(0.0, mix(WallLit, Wall, 0.3));
    pilaster.setColorAt(0.5, Wall);
    pilaster.setColorAt(1.0, Shadow);
    painter.fillRect(QRectF(246, 0, 30, 180), pilaster);
    painter.fillRect(QRectF(242, 56, 38, 6), mix(WallLit, Wall, 0.4));
    painter.fillRect(QRectF(242, 62, 38, 3), Shadow);
    for (int flute = 0; flute < 4; ++flute) {
        painter.setPen(QPen(withAlpha(Shadow, 0.5), 0.9));
        painter.drawLine(QPointF(251 + flute * 7, 68), QPointF(251 + flute * 7, 180));
    }

    // An oval cartouche on the wall, upper right, with lines of lettering.
    QRadialGradient shield(QPointF(282, 24), 18, QPointF(276, 18));
    shield.setColorAt(0.0, QColor(150, 118, 66));
    shield.setColorAt(1.0, QColor(54, 38, 20));
    fillEllipse(painter, QPointF(282, 26), 14, 18, shield);
    painter.setPen(QPen(QColor(34, 22, 12), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(282, 26), 14, 18);
    for (int line = 0; line < 5; ++line) {
        const double y = 15 + line * 5.0;
        // Shortens the lines away from the middle one to follow the oval: half is 5.8 for the
        // first and last line and 9 for the third.
        const double half = 9 - std::abs(line - 2) * 1.6;
        painter.setPen(QPen(QColor(40, 28, 14, 200), 0.8, Qt::DashLine));
        painter.drawLine(QPointF(282 - half, y), QPointF(282 + half, y));
    }

    // A shuttered window on the left wall, barely seen.
    painter.fillRect(QRectF(14, 22, 30, 40), QColor(22, 16, 10));
    painter.setPen(QPen(QColor(80, 60, 36, 150), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(14, 22, 30, 40));
    painter.drawLine(QPointF(29, 22), QPointF(29, 62));
    painter.drawLine(QPointF(14, 42), QPointF(44, 42));

    // The floor: worn boards running into the dark.
    QLinearGradient floor(QPointF(0, 188), QPointF(0, Height));
    floor.setColorAt(0.0, QColor(44, 30, 16));
    floor.setColorAt(1.0, QColor(30, 20, 10));
    painter.fillRect(QRectF(0, 186, Width, Height - 186), floor);
    for (int board = 0; board < 9; ++board) {
        const double x = -60 + board * 52.0;
        painter.setPen(QPen(withAlpha(Shadow, 0.6), 1.0));
        // The upper end is pulled towards x = 150, to 0.45 of its distance, so the boards seem to
        // run together in the distance. The first board goes from x = -60 at the bottom to 55.5 at
        // the wall.
        painter.drawLine(QPointF(150 + (x - 150) * 0.45, 186), QPointF(x, Height));
    }
    // A dark strip over the seam where the floor meets the wall, arch and pilaster.
    painter.fillRect(QRectF(0, 184, Width, 3), withAlpha(Shadow, 0.7));
}

// Long lances and pikes rising out of the company, steel tips catching the light.
void drawLances(QPainter &painter)
{
    struct Lance
    {
        QPointF foot;
        QPointF tip;
        double light;
    };
    // Several tips lie outside the picture, where the canvas cuts them off. The company is painted
    // later and covers the shafts wherever it stands in front of them.
    const Lance lances[] = {
        { { 58, 150 }, { 8, -4 }, 0.45 },
        { { 92, 140 }, { 70, -6 }, 0.35 },
        { { 150, 120 }, { 176, -6 }, 0.55 },
        { { 196, 130 }, { 238, -4 }, 0.5 },
        { { 212, 140 }, { 300, 18 }, 0.4 },
        { { 232, 120 }, { 212, -6 }, 0.3 },
        { { 270, 150 }, { 306, 60 }, 0.35 },
        { { 120, 130 }, { 112, -6 }, 0.3 },
    };
    for (const Lance &lance : lances) {
        const QPointF along = lance.tip - lance.foot;
        const double length = std::hypot(along.x(), along.y());
        // Divides by the length, so the foot and tip of a lance must differ. The unit vectors
        // along and across let the shaft and blade be built in the lance's own directions,
        // whatever its slope.
        const QPointF unitAlong = along / length;
        const QPointF across(-unitAlong.y(), unitAlong.x());
        painter.setPen(
            QPen(mix(Paint::Shadow, Paint::Wood, lance.light), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(lance.foot, lance.tip);
        painter.setPen(QPen(withAlpha(mix(Paint::Wood, Paint::Gold, 0.3), lance.light), 0.6));
        // All lances point upwards, which makes across point to the right; subtracting it puts
        // this thin highlight on the left edge of the shaft.
        painter.drawLine(lance.foot - across * 0.5, lance.tip - across * 0.5);

        // The blade: a narrow leaf of steel at the tip.
        const QPointF base = lance.tip - unitAlong * 10;
        // A kite 14 long: it starts 2 beyond the tip, is widest, 2.2 to each side, 10 below the
        // tip and ends 2 further down over the shaft.
        QPainterPath blade;
        blade.moveTo(lance.tip + unitAlong * 2);
        blade.lineTo(base + across * 2.2);
        blade.lineTo(base - unitAlong * 2);
        blade.lineTo(base - across * 2.2);
        blade.closeSubpath();
        QLinearGradient steel(base + across * 2, base - across * 2);
        // The brightest lance has a light of 0.55, so the factor reaches 0.85 and stays in the
        // range that mix expects.
        steel.setColorAt(0.0, mix(Paint::SteelShade, Paint::Steel, lance.light + 0.3));
        steel.setColorAt(1.0, Paint::SteelShade);
        painter.setPen(Qt::NoPen);
        painter.setBrush(steel);
        painter.drawPath(blade);
    }
}

// The company's banner: a long cloth streaming diagonally from a leaning staff, rippling in
// folds across its length.
void drawBanner(QPainter &painter)
{
    using namespace Paint;
    const QPointF staffFoot(84, 168);
    const QPointF staffTop(30, -4);
    painter.setPen(QPen(QColor(70, 48, 26), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(staffFoot, staffTop);

    // The cloth runs from the staff down to the right; both edges ripple with the folds.
    const QPointF start(36, 10);
    const QPointF end(150, 74);
    const QPointF along = end - start;
    const QPointF across = QPointF(-along.y(), along.x()) / std::hypot(along.x(), along.y());
    constexpr int Steps = 48;
    QList<QPointF> upper, lower;
    for (int i = 0; i <= Steps; ++i) {
        const double t = double(i) / Steps;
        // Two sine waves of different length keep the folds from looking regular. Both are 0 at t
        // = 0, so the cloth meets its starting edge without an offset.
        const double ripple = 6.0 * std::sin(t * 5.5 * std::numbers::pi) + 2.0 * std::sin(t * 13.0);
        // The cloth narrows from 34 at the staff to 18.7 at the free end.
        const double width = 34.0 * (1.0 - 0.45 * t);
        const QPointF middle = start + along * t + across * ripple * 0.5;
        // The ripple moves both edges the same way: 0.5 of it through middle, less 0.3 here and in
        // the next line. A ripple of 6 thus shifts the cloth by 1.2 across its length while the
        // distance between the edges stays at width.
        upper.append(middle - across * (width / 2 + ripple * 0.3));
        lower.append(middle + across * (width / 2 - ripple * 0.3));
    }
    QPainterPath cloth;
    cloth.moveTo(upper.first());
    for (const QPointF &point : upper)
        cloth.lineTo(point);
    // Goes back along the lower edge from the free end, so that the outline runs once round the
    // cloth. Walking both edges in the same direction would make it cross itself.
    for (qsizetype i = lower.size() - 1; i >= 0; --i)
        cloth.lineTo(lower.at(i));
    cloth.closeSubpath();

    // Light and shade alternate along the cloth, one band for each fold.
    QLinearGradient folds(start, end);
    const QColor lit(176, 150, 100);
    const QColor deep(40, 34, 24);
    const double crests[] = { 0.0, 0.07, 0.16, 0.22, 0.33, 0.41, 0.5, 0.58, 0.69, 0.76, 0.88, 1.0 };
    for (qsizetype i = 0; i < std::ssize(crests); ++i) {
        const double t = crests[i];
        const double fade = 1.0 - 0.5 * t;
        // Even stops are bright and odd ones dim, and i % 3 varies them so that no two
        // neighbouring folds match. The first stops get 0.9, 0.25 and 0.6; fade then halves the
        // value gradually towards the free end.
        const double shine = i % 2 == 0 ? 0.9 - 0.15 * (i % 3) : 0.15 + 0.1 * (i % 3);
        folds.setColorAt(t, mix(deep, lit, shine * fade));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(folds);
    painter.drawPath(cloth);

    // Two stripes of blue along the cloth, then a dark outline of the edges.
    for (const double offset : { -0.22, 0.18 }) {
        QPainterPath stripe;
        for (int i = 0; i <= Steps; ++i) {
            const double t = double(i) / Steps;
            const double width = 34.0 * (1.0 - 0.45 * t);
            // Taking the middle from the finished edges makes the stripe follow the ripple. The
            // width formula must stay the one used for the edges, or the stripes drift from their
            // place: at the staff, -0.22 puts one about 7.5 above the middle.
            const QPointF middle = (upper.at(i) + lower.at(i)) / 2;
            const QPointF point = middle + across * offset * width;
            if (i == 0)
                stripe.moveTo(point);
            else
                stripe.lineTo(point);
        }
        // Without this the gradient of the cloth would still be set, and drawPath would fill the
        // area between the open stripe and its chord.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(QColor(44, 62, 100), 0.5), 2.2));
        painter.drawPath(stripe);
    }
    // The stripes left the brush off, so drawing the cloth again adds just its outline.
    painter.setPen(QPen(withAlpha(Shadow, 0.5), 0.8));
    painter.drawPath(cloth);
}

// Every size is a multiple of unit, so one set of proportions serves heads from 10 to 19 pixels
// high. The light chooses the colours and the details go over the face in order; later strokes
// hide earlier ones.
void drawHead(QPainter &painter, const Figure &figure)
{
    using namespace Paint;
    const double u = figure.unit;
    const QPointF head(figure.x, figure.headY);
    const QColor skin = mix(SkinShade, Skin, figure.light);
    const QColor shade = mix(Shadow, SkinShade, figure.light * 0.8);

    // Neck, then the face lit from the upper left.
    painter.fillRect(QRectF(head.x() - u * 0.18, head.y() + u * 0.3, u * 0.36, u * 0.4), shade);
    fillEllipse(painter, head, u * 0.38, u * 0.5,
        litGradient(head + QPointF(u * 0.05, 0), u * 0.62, skin, shade));

    // Eyes, nose and mouth: a few touches of shadow.
    const double look = figure.turn * u * 0.08;
    const QColor feature = withAlpha(mix(Shadow, SkinShade, 0.3), 0.85);
    // The offset look moves the eyes, nose, mouth and moustache but not the outline of the face,
    // which reads as a turned head. The shift is small: for the captain 0.3 * 19 * 0.08, or about
    // 0.46 pixels.
    fillEllipse(painter, head + QPointF(-u * 0.14 + look, -u * 0.06), u * 0.06, u * 0.04, feature);
    fillEllipse(painter, head + QPointF(u * 0.14 + look, -u * 0.06), u * 0.06, u * 0.04, feature);
    painter.setPen(QPen(withAlpha(shade, 0.8), u * 0.05));
    painter.drawLine(head + QPointF(look, -u * 0.02), head + QPointF(look + u * 0.06, u * 0.14));
    painter.setPen(QPen(withAlpha(Shadow, 0.6), u * 0.05));
    painter.drawLine(
        head + QPointF(-u * 0.1 + look, u * 0.26), head + QPointF(u * 0.1 + look, u * 0.26));
    if (figure.beard) {
        const QColor hair = mix(Shadow, QColor(90, 60, 34), figure.light * 0.7);
        QPainterPath beard;
        // Two curves between the same end points enclose a crescent. A quadratic curve passes
        // halfway to its control point, so on the centre line the beard reaches from 0.25 to 0.425
        // of a unit below the centre of the face, and it covers the mouth drawn at 0.26.
        beard.moveTo(head + QPointF(-u * 0.3, u * 0.1));
        beard.quadTo(head + QPointF(0, u * 0.75), head + QPointF(u * 0.3, u * 0.1));
        beard.quadTo(head + QPointF(0, u * 0.4), head + QPointF(-u * 0.3, u * 0.1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(hair, 0.9));
        painter.drawPath(beard);
        painter.setPen(QPen(hair, u * 0.07, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(
            head + QPointF(-u * 0.16 + look, u * 0.2), head + QPointF(-u * 0.02 + look, u * 0.17));
        painter.drawLine(
            head + QPointF(u * 0.02 + look, u * 0.17), head + QPointF(u * 0.16 + look, u * 0.2));
    }

    // Hair falling to the shoulders on the shaded side.
    const QColor hair = mix(Shadow, QColor(84, 56, 30), figure.light * 0.6);
    fillEllipse(painter, head + QPointF(u * 0.34, u * 0.1), u * 0.1, u * 0.34, hair);
    fillEllipse(
        painter, head + QPointF(-u * 0.34, u * 0.08), u * 0.07, u * 0.3, withAlpha(hair, 0.8));
}

void drawHat(QPainter &painter, const Figure &figure)
{
    using namespace Paint;
    const double u = figure.unit;
    const QPointF head(figure.x, figure.headY);
    // The hat is drawn in coordinates of its own, with the origin at the middle of the brim and
    // negative y upwards. The translation comes before the rotation so that the hat tilts about
    // its brim and not about the corner of the picture. The matching restore is needed, or all
    // later drawing would be shifted and tilted too.
    painter.save();
    painter.translate(head + QPointF(0, -u * 0.36));
    painter.rotate(figure.tilt);

    const QColor felt = mix(Shadow, QColor(58, 46, 36), figure.light);
    const QColor feltLit = mix(Shadow, QColor(104, 86, 66), figure.light);
    switch (figure.hat) {
    case Hat::Broad:
    case Hat::Feathered:
    case Hat::Tall: {
        const double crownHeight = figure.hat == Hat::Tall ? u * 0.8 : u * 0.5;
        QLinearGradient crownLight(QPointF(-u * 0.5, 0), QPointF(u * 0.5, 0));
        crownLight.setColorAt(0.0, feltLit);
        crownLight.setColorAt(1.0, felt);
        QPainterPath crown;
        crown.moveTo(-u * 0.42, 0);
        crown.lineTo(-u * 0.36, -crownHeight);
        crown.quadTo(0, -crownHeight - u * 0.12, u * 0.36, -crownHeight);
        crown.lineTo(u * 0.42, 0);
        crown.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(crownLight);
        painter.drawPath(crown);
        painter.fillRect(QRectF(-u * 0.42, -u * 0.16, u * 0.84, u * 0.1),
            mix(Shadow, Gold, figure.light * 0.35));
        // The brim goes on after the crown and its band, and hides the crown's straight lower
        // edge.
        fillEllipse(painter, QPointF(0, 0), u * 0.95, u * 0.17, crownLight);
        painter.setPen(QPen(withAlpha(feltLit, 0.8), u * 0.04));
        painter.setBrush(Qt::NoBrush);
        // From 100 to 180 degrees: the upper left part of the brim's edge, where the light comes
        // from.
        painter.drawArc(QRectF(-u * 0.95, -u * 0.17, u * 1.9, u * 0.34), 100 * 16, 80 * 16);
        if (figure.hat == Hat::Feathered) {
            QPainterPath plume;
            // One curve leads out to the left and a second one back to the crown. The heights
            // depend on crownHeight, so the plume stays attached if the crown changes.
            plume.moveTo(-u * 0.2, -crownHeight * 0.8);
            plume.cubicTo(-u * 0.8, -crownHeight - u * 0.6, -u * 1.4, -crownHeight - u * 0.2,
                -u * 1.3, -crownHeight + u * 0.3);
            plume.cubicTo(-u * 1.1, -crownHeight - u * 0.1, -u * 0.6, -crownHeight - u * 0.3,
                -u * 0.1, -crownHeight * 0.5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(mix(LinenShade, Linen, figure.light));
            painter.drawPath(plume);
        }
        break;
    }
    case Hat::Helmet: {
        const QColor steel = mix(SteelShade, Steel, figure.light * 0.8);
        QPainterPath dome;
        dome.moveTo(-u * 0.44, 0);
        dome.quadTo(-u * 0.44, -u * 0.62, 0, -u * 0.66);
        dome.quadTo(u * 0.44, -u * 0.62, u * 0.44, 0);
        dome.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(litGradient(QPointF(0, -u * 0.3), u * 0.6, steel, SteelShade));
        painter.drawPath(dome);
        QPainterPath brim;
        // Two curves with shared ends make a brim that is pointed at the sides and turned up
        // there. In the middle it is 0.075 of a unit thick, from just above the origin down to it.
        brim.moveTo(-u * 0.8, -u * 0.2);
        brim.quadTo(0, u * 0.2, u * 0.8, -u * 0.2);
        brim.quadTo(0, u * 0.05, -u * 0.8, -u * 0.2);
        painter.setBrush(steel);
        painter.drawPath(brim);
        painter.setPen(QPen(withAlpha(Linen, figure.light * 0.7), u * 0.05));
        painter.drawLine(QPointF(-u * 0.2, -u * 0.5), QPointF(-u * 0.05, -u * 0.62));
        break;
    }
    case Hat::Bare: {
        const QColor hair = mix(Shadow, QColor(84, 56, 30), figure.light * 0.6);
        QPainterPath top;
        // The origin lies 0.36 of a unit above the centre of the face, so the ends at about 0.3
        // below it bring the hair down to the level of the eyes on both sides.
        top.moveTo(-u * 0.4, u * 0.3);
        top.quadTo(-u * 0.44, -u * 0.3, 0, -u * 0.22);
        top.quadTo(u * 0.44, -u * 0.3, u * 0.42, u * 0.32);
        top.quadTo(0, -u * 0.02, -u * 0.4, u * 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hair);
        painter.drawPath(top);
        break;
    }
    }
    painter.restore();
}

// Expects the body to be there already and the head still to come: the linen lies on the
// shoulders, and the neck and beard go over the linen. Collar::None draws nothing.
void drawCollar(QPainter &painter, const Figure &figure)
{
    using namespace Paint;
    const double u = figure.unit;
    const QPointF neck(figure.x, figure.headY + u * 0.62);
    const QColor linen = mix(LinenShade, Linen, figure.light);
    const QColor linenShade = mix(Shadow, LinenShade, figure.light);
    switch (figure.collar) {
    case Collar::Flat: {
        QPainterPath collar;
        collar.moveTo(neck + QPointF(-u * 0.6, -u * 0.12));
        collar.quadTo(neck + QPointF(0, u * 0.1), neck + QPointF(u * 0.6, -u * 0.12));
        collar.lineTo(neck + QPointF(u * 0.5, u * 0.3));
        collar.quadTo(neck + QPointF(0, u * 0.55), neck + QPointF(-u * 0.5, u * 0.3));
        collar.closeSubpath();
        QLinearGradient light(neck + QPointF(-u * 0.6, 0), neck + QPointF(u * 0.6, 0));
        light.setColorAt(0.0, linen);
        light.setColorAt(1.0, linenShade);
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        painter.drawPath(collar);
        break;
    }
    case Collar::Ruff: {
        fillEllipse(
            painter, neck, u * 0.62, u * 0.24, litGradient(neck, u * 0.7, linen, linenShade));
        painter.setPen(QPen(withAlpha(linenShade, 0.9), u * 0.04));
        painter.setBrush(Qt::NoBrush);
        // Nine pleats from -0.52 to 0.52 of a unit. The factor 1.1 at the lower end spreads them
        // slightly, and the outermost, at 0.572, still ends inside the ruff's half width of 0.62.
        for (int pleat = -4; pleat <= 4; ++pleat) {
            const double x = pleat * u * 0.13;
            painter.drawLine(neck + QPointF(x, -u * 0.18), neck + QPointF(x * 1.1, u * 0.2));
        }
        break;
    }
    case Collar::None:
        break;
    }
}

// Shoulders and body, down to bottom (in pixels from the top of the picture).
void drawBody(QPainter &painter, const Figure &figure, double bottom)
{
    const double u = figure.unit;
    const QPointF neck(figure.x, figure.headY + u * 0.6);
    QPainterPath body;
    body.moveTo(neck + QPointF(-u * 0.3, 0));
    body.cubicTo(neck + QPointF(-u * 1.0, u * 0.05), neck + QPointF(-u * 1.2, u * 0.3),
        neck + QPointF(-u * 1.2, u * 0.8));
    // The hem lies at the given bottom, which must be lower than the point 0.8 of a unit under the
    // neck, or the sides would fold back upwards.
    body.lineTo(QPointF(figure.x - u * 1.35, bottom));
    body.lineTo(QPointF(figure.x + u * 1.35, bottom));
    body.lineTo(neck + QPointF(u * 1.2, u * 0.8));
    body.cubicTo(neck + QPointF(u * 1.2, u * 0.3), neck + QPointF(u * 1.0, u * 0.05),
        neck + QPointF(u * 0.3, 0));
    body.closeSubpath();
    QLinearGradient light(
        QPointF(figure.x - u * 1.2, neck.y()), QPointF(figure.x + u * 1.2, neck.y() + u));
    // The inner mix with a factor of 1.0 yields CoatLit itself, so the lit side goes from the
    // plain coat at light 0 to CoatLit at light 1.
    light.setColorAt(0.0, mix(figure.coat, mix(figure.coat, Paint::CoatLit, 1.0), figure.light));
    light.setColorAt(0.45, figure.coat);
    light.setColorAt(1.0, mix(figure.coat, Paint::Shadow, 0.7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawPath(body);
    // A second pass over the same outline darkens the body downwards, from nothing at 1.2 units
    // below the neck to 85 per cent at 4 units. For a back-row figure of unit 10 that is 12 to 40
    // pixels below the neck, so the hems sink into the dark.
    QLinearGradient fade(QPointF(0, neck.y() + u * 1.2), QPointF(0, neck.y() + u * 4.0));
    fade.setColorAt(0.0, withAlpha(Paint::Shadow, 0.0));
    fade.setColorAt(1.0, withAlpha(Paint::Shadow, 0.85));
    painter.setBrush(fade);
    painter.drawPath(body);

    // An arm crossing the body on the shaded side, its hand in the light when there is some.
    const double side = figure.turn >= 0 ? 1.0 : -1.0;
    painter.setPen(
        QPen(mix(figure.coat, Paint::Shadow, 0.5), u * 0.42, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(
        neck + QPointF(side * u * 1.0, u * 0.5), neck + QPointF(side * u * 0.9, u * 1.7));
    painter.drawLine(
        neck + QPointF(side * u * 0.9, u * 1.7), neck + QPointF(side * u * 0.2, u * 2.0));
    // The factor 1.2 would pass the end of the mix for a light above about 0.83. The brightest
    // figure that comes through here is the musketeer with 0.75, which gives 0.9; the captain and
    // lieutenant have coats of their own.
    fillEllipse(painter, neck + QPointF(side * u * 0.05, u * 2.0), u * 0.2, u * 0.16,
        mix(Paint::Shadow, Paint::SkinShade, figure.light * 1.2));

    // Buttons or a row of braid down the front.
    painter.setPen(Qt::NoPen);
    // The light decides whether there are any buttons: from 0.5 on up to five are drawn, 0.3 of a
    // unit apart, and below that the loop does not run. The whole back row, at 0.45 or less, goes
    // without. The bottom check stops the row at the hem.
    for (int i = 0; i < (figure.light >= 0.5 ? 5 : 0); ++i) {
        const QPointF button(figure.x + u * 0.08, neck.y() + u * (0.5 + i * 0.3));
        if (button.y() > bottom)
            break;
        fillEllipse(painter, button, u * 0.04, u * 0.04,
            withAlpha(mix(Paint::Shadow, Paint::Gold, figure.light * 0.7), 0.9));
    }
}

// The order matters: the collar lies on the shoulders, the head with neck and beard goes over the
// collar, and the hat covers the top of the face. Legs are not part of it; callers that need them
// draw them first so that the body covers their upper end.
void drawFigure(QPainter &painter, const Figure &figure, double bottom)
{
    drawBody(painter, figure, bottom);
    drawCollar(painter, figure);
    drawHead(painter, figure);
    drawHat(painter, figure);
}

// The point is the centre and size the horizontal radius. The light changes the lit side alone, so
// even a dim hand keeps a SkinShade edge.
void drawHand(QPainter &painter, const QPointF &at, double size, double light)
{
    fillEllipse(painter, at, size, size * 0.8,
        litGradient(at, size * 1.3, mix(Paint::SkinShade, Paint::Skin, light), Paint::SkinShade));
}

// Legs in dark stockings and boots for the figures seen at full length.
void drawLegs(QPainter &painter, double x, double top, double feet, double u, const QColor &hose,
    const QColor &breeches, double light)
{
    // Breeches to below the knee, wide at the top, tied with a ribbon.
    QPainterPath wide;
    // The breeches begin 0.4 of a unit above top, so that a coat or body drawn afterwards overlaps
    // them without a gap.
    wide.moveTo(x - u * 0.95, top - u * 0.4);
    wide.lineTo(x + u * 0.95, top - u * 0.4);
    wide.quadTo(QPointF(x + u * 1.15, top + u * 0.6), QPointF(x + u * 0.8, top + u * 1.5));
    wide.quadTo(QPointF(x + u * 0.45, top + u * 1.7), QPointF(x + u * 0.12, top + u * 1.5));
    wide.lineTo(x, top + u * 0.3);
    wide.lineTo(x - u * 0.12, top + u * 1.5);
    wide.quadTo(QPointF(x - u * 0.45, top + u * 1.7), QPointF(x - u * 0.8, top + u * 1.5));
    wide.quadTo(QPointF(x - u * 1.15, top + u * 0.6), QPointF(x - u * 0.95, top - u * 0.4));
    wide.closeSubpath();
    QLinearGradient cloth(QPointF(x - u, 0), QPointF(x + u, 0));
    cloth.setColorAt(0.0, mix(breeches, Paint::Linen, light * 0.2));
    cloth.setColorAt(1.0, mix(breeches, Paint::Shadow, 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(cloth);
    painter.drawPath(wide);
    // From here on top means the knee, where the stockings start. For the captain it moves from
    // 172 to 200.5; his boots begin at 213.2 and the turned-down tops at 211.3, which leaves about
    // 11 pixels of stocking in sight.
    top += u * 1.5;

    // The side both places the leg and points the shoe outwards. The boot is painted over the
    // lower stocking, so the stocking can simply run down to the feet.
    for (const double side : { -1.0, 1.0 }) {
        const double legX = x + side * u * 0.42;
        QLinearGradient leg(QPointF(legX - u * 0.3, 0), QPointF(legX + u * 0.3, 0));
        leg.setColorAt(0.0, mix(hose, Paint::Linen, light * 0.35));
        leg.setColorAt(1.0, mix(hose, Paint::Shadow, 0.6));
        painter.fillRect(QRectF(legX - u * 0.2, top, u * 0.4, feet - top), leg);
        // Boot with a turned-down top, then the shoe.
        const QColor leather = mix(Paint::Shadow, QColor(70, 46, 26), light);
        painter.fillRect(QRectF(legX - u * 0.3, feet - u * 1.2, u * 0.6, u * 1.2), leather);
        painter.fillRect(QRectF(legX - u * 0.36, feet - u * 1.3, u * 0.72, u * 0.22),
            mix(leather, Paint::Linen, 0.45 * light));
        fillEllipse(painter, QPointF(legX + side * u * 0.2, feet), u * 0.45, u * 0.16, leather);
    }
}

// Builds the figure from the parts directly instead of using drawFigure, since the flared coat and
// the sash must go between legs and collar. The upper points depend on headY, but hem, cane foot,
// feet and ground shadow have fixed heights: changing headY alone stretches him.
void drawCaptain(QPainter &painter)
{
    using namespace Paint;
    // The captain: black coat, white ruff, the red sash from shoulder to hip, stepping forward.
    const Figure captain { 124, 86, 19, 1.0, Hat::Broad, Collar::Ruff, Coat, 0.3, -4, true };
    const double u = captain.unit;
    painter.setPen(Qt::NoPen);
    fillEllipse(painter, QPointF(116, 238), 40, 7, withAlpha(Shadow, 0.75));
    drawLegs(painter, captain.x, 172, 236, u, QColor(40, 34, 28), QColor(26, 20, 16), 0.9);

    // The coat flares below the waist.
    QPainterPath coat;
    coat.moveTo(captain.x - u * 0.3, captain.headY + u * 0.6);
    coat.cubicTo(captain.x - u * 1.2, captain.headY + u * 0.7, captain.x - u * 1.4,
        captain.headY + u * 1.2, captain.x - u * 1.35, captain.headY + u * 2.2);
    // The hem at 176, sagging to 180 in the middle, covers the top of the breeches, which begin at
    // 164.4.
    coat.lineTo(captain.x - u * 1.7, 176);
    coat.quadTo(captain.x, 184, captain.x + u * 1.7, 176);
    coat.lineTo(captain.x + u * 1.35, captain.headY + u * 2.2);
    coat.cubicTo(captain.x + u * 1.4, captain.headY + u * 1.2, captain.x + u * 1.2,
        captain.headY + u * 0.7, captain.x + u * 0.3, captain.headY + u * 0.6);
    coat.closeSubpath();
    QLinearGradient coatLight(QPointF(captain.x - u * 1.5, 100), QPointF(captain.x + u * 1.5, 150));
    coatLight.setColorAt(0.0, QColor(58, 48, 38));
    coatLight.setColorAt(0.4, QColor(20, 16, 12));
    coatLight.setColorAt(1.0, Shadow);
    painter.setBrush(coatLight);
    painter.drawPath(coat);
    painter.setPen(QPen(QColor(84, 70, 52), 0.8));
    painter.drawLine(QPointF(captain.x - u * 1.6, 174), QPointF(captain.x - u * 1.25, 130));

    // The sash: a broad band of red across the chest, knotted at the hip.
    QPainterPath sash;
    sash.moveTo(captain.x - u * 0.9, captain.headY + u * 0.9);
    sash.lineTo(captain.x - u * 0.4, captain.headY + u * 0.75);
    sash.lineTo(captain.x + u * 1.2, captain.headY + u * 2.9);
    sash.lineTo(captain.x + u * 0.7, captain.headY + u * 3.2);
    sash.closeSubpath();
    QLinearGradient sashLight(QPointF(captain.x - u, 100), QPointF(captain.x + u, 150));
    sashLight.setColorAt(0.0, QColor(236, 74, 48));
    sashLight.setColorAt(0.5, Red);
    sashLight.setColorAt(1.0, RedShade);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sashLight);
    painter.drawPath(sash);
    // The silk catches the light along its upper edge and folds into shade along the lower.
    painter.setPen(QPen(withAlpha(QColor(255, 150, 110), 0.6), 0.8));
    painter.drawLine(QPointF(captain.x - u * 0.4, captain.headY + u * 0.78),
        QPointF(captain.x + u * 1.15, captain.headY + u * 2.9));
    painter.setPen(QPen(withAlpha(RedShade, 0.9), 1.6));
    painter.drawLine(QPointF(captain.x - u * 0.85, captain.headY + u * 0.95),
        QPointF(captain.x + u * 0.72, captain.headY + u * 3.12));
    // Three creases at a quarter, half and three quarters of the sash. The points upper and lower
    // walk along its two long edges, with the same differences as its corners (1.6 across, 2.15
    // and 2.3 down); the line starts 15 per cent in from one edge and stops 30 per cent short of
    // the other.
    for (int fold = 1; fold <= 3; ++fold) {
        const double t = fold / 4.0;
        const QPointF upper(
            captain.x - u * 0.4 + t * u * 1.6, captain.headY + u * (0.75 + t * 2.15));
        const QPointF lower(captain.x - u * 0.9 + t * u * 1.6, captain.headY + u * (0.9 + t * 2.3));
        painter.setPen(QPen(withAlpha(RedShade, 0.6), 0.9));
        painter.drawLine(upper + (lower - upper) * 0.15, lower + (upper - lower) * 0.3);
    }
    QPainterPath tails;
    tails.moveTo(captain.x + u * 0.9, captain.headY + u * 3.0);
    tails.quadTo(
        captain.x + u * 1.5, captain.headY + u * 3.6, captain.x + u * 1.3, captain.headY + u * 4.4);
    tails.lineTo(captain.x + u * 0.95, captain.headY + u * 4.3);
    tails.quadTo(
        captain.x + u * 1.1, captain.headY + u * 3.6, captain.x + u * 0.7, captain.headY + u * 3.2);
    tails.closeSubpath();
    // The pen of the last crease is still set, so the tails also get a thin dark red outline.
    painter.setBrush(mix(Red, RedShade, 0.45));
    painter.drawPath(tails);

    // Collar, head and hat follow the sash, so that the ruff lies over the coat and the beard over
    // the ruff.
    drawCollar(painter, captain);
    drawHead(painter, captain);
    drawHat(painter, captain);

    // His left hand reaches out into the light, palm open; the right holds a cane.
    painter.setPen(QPen(QColor(30, 24, 18), u * 0.5, Qt::SolidLine, Qt::RoundCap));
    // The hand comes out at about (164, 129), in front of the lieutenant's coat. That works
    // because paintScene draws the captain after him.
    painter.drawLine(QPointF(captain.x + u * 1.0, captain.headY + u * 1.3),
        QPointF(captain.x + u * 1.9, captain.headY + u * 2.2));
    drawHand(painter, QPointF(captain.x + u * 2.1, captain.headY + u * 2.25), u * 0.26, 1.0);
    // The cuff follows sleeve and hand and hides the joint between them.
    fillEllipse(painter, QPointF(captain.x + u * 1.86, captain.headY + u * 2.12), u * 0.12, u * 0.2,
        mix(Linen, LinenShade, 0.3));
    painter.setPen(QPen(QColor(104, 80, 46), 1.2, Qt::SolidLine, Qt::RoundCap));
    // The cane goes first and the hand after it, so the fingers seem to close round the cane.
    painter.drawLine(
        QPointF(captain.x - u * 1.3, captain.headY + u * 2.4), QPointF(captain.x - u * 1.9, 232));
    drawHand(painter, QPointF(captain.x - u * 1.32, captain.headY + u * 2.4), u * 0.22, 0.8);
}

// As with the captain, the parts are drawn one by one because he has a coat of his own. The staff
// comes before the coat and head, which cover it where they overlap, and the hand on the staff
// side comes last.
void drawLieutenant(QPainter &painter)
{
    using namespace Paint;
    // The lieutenant in a coat of yellow gold, with a white-plumed hat and a partisan.
    const Figure lieutenant { 172, 100, 16, 1.0, Hat::Feathered, Collar::Flat, Gold, -0.4, 6 };
    const double u = lieutenant.unit;
    fillEllipse(painter, QPointF(160, 238), 30, 6, withAlpha(Shadow, 0.7));
    drawLegs(painter, lieutenant.x, 178, 236, u, QColor(214, 196, 150), QColor(226, 196, 112), 0.9);

    // The partisan: staff from the hand to above the heads, with a broad blade.
    painter.setPen(QPen(QColor(70, 48, 26), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(184, 196), QPointF(206, 40));
    QPainterPath blade;
    blade.moveTo(208, 22);
    blade.lineTo(211.5, 38);
    blade.lineTo(206.5, 44);
    blade.lineTo(201.5, 37);
    blade.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(litGradient(QPointF(206, 34), 8, Steel, SteelShade));
    painter.drawPath(blade);

    QPainterPath coat;
    coat.moveTo(lieutenant.x - u * 0.3, lieutenant.headY + u * 0.6);
    coat.cubicTo(lieutenant.x - u * 1.1, lieutenant.headY + u * 0.7, lieutenant.x - u * 1.3,
        lieutenant.headY + u * 1.2, lieutenant.x - u * 1.25, lieutenant.headY + u * 2.2);
    coat.lineTo(lieutenant.x - u * 1.45, 180);
    coat.quadTo(lieutenant.x, 186, lieutenant.x + u * 1.45, 180);
    coat.lineTo(lieutenant.x + u * 1.25, lieutenant.headY + u * 2.2);
    coat.cubicTo(lieutenant.x + u * 1.3, lieutenant.headY + u * 1.2, lieutenant.x + u * 1.1,
        lieutenant.headY + u * 0.7, lieutenant.x + u * 0.3, lieutenant.headY + u * 0.6);
    coat.closeSubpath();
    QLinearGradient coatLight(
        QPointF(lieutenant.x - u * 1.4, 110), QPointF(lieutenant.x + u * 1.6, 170));
    coatLight.setColorAt(0.0, QColor(255, 240, 190));
    coatLight.setColorAt(0.35, Gold);
    coatLight.setColorAt(0.75, GoldShade);
    coatLight.setColorAt(1.0, QColor(80, 56, 22));
    painter.setBrush(coatLight);
    painter.drawPath(coat);

    // Folds falling from the chest, and embroidery: small gold-brown flourishes in rows.
    painter.setBrush(Qt::NoBrush);
    // The creases grow stronger from left to right, with an alpha from 0.25 to 0.53, in step with
    // the shading of the coat. Their lower ends fan out: fold 0 ends 0.2 of a unit to the left,
    // fold 2 straight below and fold 4 as far to the right.
    for (int fold = 0; fold < 5; ++fold) {
        const double x = lieutenant.x - u * 0.9 + fold * u * 0.5;
        painter.setPen(
            QPen(withAlpha(GoldShade, 0.25 + fold * 0.07), u * 0.2, Qt::SolidLine, Qt::RoundCap));
        QPainterPath crease;
        crease.moveTo(x, lieutenant.headY + u * 1.4);
        crease.cubicTo(x + u * 0.2, lieutenant.headY + u * 2.2, x - u * 0.2,
            lieutenant.headY + u * 3.0, x + u * 0.1 * (fold - 2), 178);
        painter.drawPath(crease);
    }
    painter.setPen(QPen(withAlpha(QColor(140, 96, 34), 0.85), 0.7));
    // Rows of five upper half ellipses, 8 pixels apart, from about y = 119 to 167, so they end
    // above the hem. Odd rows move by 0.22 of a unit, nearly half the spacing of 0.45, which
    // staggers the pattern.
    for (int row = 0; row < 7; ++row) {
        for (int col = -2; col <= 2; ++col) {
            const QPointF at(lieutenant.x + col * u * 0.45 + (row % 2) * u * 0.22,
                lieutenant.headY + u * (1.2 + row * 0.5));
            painter.drawArc(QRectF(at.x() - 1.0, at.y() - 0.8, 2.0, 1.6), 0, 180 * 16);
        }
    }
    // A white sash-belt and the sword hilt.
    painter.setPen(QPen(mix(Linen, GoldShade, 0.2), u * 0.26));
    painter.drawLine(QPointF(lieutenant.x - u * 1.2, lieutenant.headY + u * 2.6),
        QPointF(lieutenant.x + u * 1.2, lieutenant.headY + u * 2.9));
    painter.setPen(QPen(QColor(60, 46, 30), 1.4));
    painter.drawLine(QPointF(lieutenant.x - u * 1.1, lieutenant.headY + u * 3.0),
        QPointF(lieutenant.x - u * 1.8, lieutenant.headY + u * 4.3));

    drawCollar(painter, lieutenant);
    drawHead(painter, lieutenant);
    drawHat(painter, lieutenant);
    drawHand(painter, QPointF(184, 170), u * 0.24, 0.95);
}

// The legs go first, then the figure down to 190, which covers the breeches' upper edge at 179.6.
// The piece and the hands follow, so that they lie across the body.
void drawMusketeer(QPainter &painter)
{
    using namespace Paint;
    // On the left, a musketeer in red loading his piece, half in shadow.
    const Figure musketeer { 38, 108, 16, 0.75, Hat::Helmet, Collar::None, QColor(120, 30, 20), 0.6,
        0 };
    const double u = musketeer.unit;
    fillEllipse(painter, QPointF(40, 240), 30, 6, withAlpha(Shadow, 0.7));
    drawLegs(painter, musketeer.x, 186, 238, u, QColor(70, 40, 26), QColor(110, 30, 20), 0.55);
    drawFigure(painter, musketeer, 190);
    painter.setPen(QPen(QColor(34, 22, 14), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(14, 214), QPointF(70, 118));
    painter.setPen(QPen(QColor(150, 120, 80), 0.6));
    painter.drawLine(QPointF(15, 212), QPointF(69, 119));
    drawHand(painter, QPointF(52, 150), u * 0.22, 0.7);
    drawHand(painter, QPointF(30, 176), u * 0.22, 0.55);
}

// The body ends at 200, behind the drum that reaches from 174 to 220, so no legs are drawn for
// him. The drum must therefore stay in front of the hem.
void drawDrummer(QPainter &painter)
{
    using namespace Paint;
    // On the right, a drummer behind his drum.
    const Figure drummer { 262, 118, 15, 0.6, Hat::Tall, Collar::Flat, QColor(40, 36, 30), -0.8, -8,
        false };
    drawFigure(painter, drummer, 200);
    const QRectF drum(236, 174, 52, 46);
    QLinearGradient shell(drum.topLeft(), drum.topRight());
    shell.setColorAt(0.0, QColor(150, 104, 54));
    shell.setColorAt(0.4, QColor(110, 70, 34));
    shell.setColorAt(1.0, QColor(30, 18, 10));
    painter.fillRect(drum, shell);
    painter.setPen(QPen(QColor(214, 196, 150, 200), 0.9));
    for (int i = 0; i < 4; ++i) {
        const double x = drum.left() + i * 13 + 4;
        painter.drawLine(QPointF(x, drum.top() + 3), QPointF(x + 13, drum.bottom() - 3));
        painter.drawLine(QPointF(x + 13, drum.top() + 3), QPointF(x, drum.bottom() - 3));
    }
    // The drumhead is painted over the shell and cords and rounds off the straight upper edge; the
    // rim below repeats the same ellipse as an outline with the brush off.
    fillEllipse(painter, QPointF(drum.center().x(), drum.top()), 26, 6,
        litGradient(
            QPointF(drum.center().x(), drum.top()), 28, QColor(214, 190, 150), QColor(96, 80, 56)));
    painter.setPen(QPen(QColor(120, 40, 24), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(drum.center().x(), drum.top()), 26, 6);
    painter.drawLine(
        QPointF(drum.left(), drum.bottom() - 2), QPointF(drum.right(), drum.bottom() - 2));
    painter.setPen(QPen(QColor(60, 40, 24), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(250, 160), QPointF(262, 172));
    painter.drawLine(QPointF(276, 158), QPointF(268, 172));
    drawHand(painter, QPointF(250, 160), 3.0, 0.6);
    drawHand(painter, QPointF(276, 158), 3.0, 0.5);
}

void drawDog(QPainter &painter)
{
    using namespace Paint;
    // A dog at the front beside the drum, turned towards the officers, its back catching a
    // little light. It is drawn facing right and mirrored.
    QLinearGradient fur(QPointF(0, 208), QPointF(0, 236));
    fur.setColorAt(0.0, QColor(140, 104, 64));
    fur.setColorAt(0.45, QColor(70, 50, 30));
    fur.setColorAt(1.0, Shadow);
    painter.save();
    // Moving by 440 and flipping x maps each x to 440 - x: the body at 218 lands at 222 and the
    // muzzle at 245 lands at 195, nearer the officers. The fur gradient runs vertically, so the
    // flip leaves it alone. The restore at the end undoes both steps.
    painter.translate(440, 0);
    painter.scale(-1, 1);
    painter.setPen(QPen(QColor(44, 30, 18), 2.2, Qt::SolidLine, Qt::RoundCap));
    // The legs come before the body, whose ellipse reaches down to y = 228 and covers their upper
    // ends at 222.
    for (const double legX : { 204.0, 210.0, 226.0, 232.0 })
        painter.drawLine(QPointF(legX, 222), QPointF(legX - 1, 238));
    fillEllipse(painter, QPointF(218, 220), 17, 8, fur);
    painter.setPen(QPen(QColor(96, 70, 42), 5.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(230, 217), QPointF(237, 211));
    fillEllipse(painter, QPointF(239, 209), 5.5, 5, fur);
    fillEllipse(painter, QPointF(245, 212), 4, 2.6, QColor(112, 82, 50));
    fillEllipse(painter, QPointF(236, 211), 2.2, 4.5, QColor(38, 26, 14));
    fillEllipse(painter, QPointF(248.5, 211.5), 1.2, 1.0, Shadow);
    fillEllipse(painter, QPointF(241, 207.5), 0.8, 0.7, QColor(20, 12, 6));
    painter.setPen(QPen(QColor(96, 70, 42), 2.0, Qt::SolidLine, Qt::RoundCap));
    QPainterPath tail;
    tail.moveTo(202, 216);
    tail.quadTo(194, 210, 192, 202);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tail);
    painter.restore();
}

// Paints the rows from back to front and each table in its own order, so a later entry covers an
// earlier one where they overlap. Entries that stop after the collar get the default coat, no
// turn, no tilt and no beard.
void drawCompany(QPainter &painter)
{
    using namespace Paint;
    // The back row, half lost in the dark under the arch.
    const Figure backRow[] = {
        { 60, 62, 10, 0.3, Hat::Broad, Collar::Flat },
        { 100, 56, 10, 0.4, Hat::Helmet, Collar::None },
        { 138, 52, 10, 0.45, Hat::Tall, Collar::Ruff, Coat, -0.5, 5 },
        { 200, 54, 10, 0.4, Hat::Broad, Collar::Flat, Coat, 0.5, -6 },
        { 236, 64, 11, 0.35, Hat::Feathered, Collar::Ruff },
        { 286, 80, 11, 0.25, Hat::Bare, Collar::Flat },
    };
    for (const Figure &figure : backRow)
        drawFigure(painter, figure, 200);

    // The middle row, between the back row and the officers.
    const Figure middleRow[] = {
        { 78, 86, 13, 0.55, Hat::Broad, Collar::Ruff, QColor(34, 28, 22), 0.4, -8, true },
        { 150, 70, 12, 0.6, Hat::Bare, Collar::Flat, QColor(52, 40, 28), -0.2, 0, true },
        { 214, 82, 13, 0.5, Hat::Helmet, Collar::Ruff, QColor(30, 30, 28), -0.6 },
        { 240, 96, 13, 0.45, Hat::Broad, Collar::Flat, QColor(58, 36, 22), -0.3, 7 },
        { 98, 104, 13, 0.5, Hat::Tall, Collar::Flat, QColor(26, 22, 20), 0.7, -3, true },
    };
    for (const Figure &figure : middleRow)
        drawFigure(painter, figure, 210);
}

// Warm light pooling on the officers, the corners and the top sinking into darkness.
void drawLightAndVignette(QPainter &painter)
{
    // Keeps the rectangles below free of outlines. The save and restore around the vignette bring
    // this pen back as well.
    painter.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(148, 140), 90);
    glow.setColorAt(0.0, QColor(255, 196, 110, 40));
    glow.setColorAt(1.0, QColor(255, 196, 110, 0));
    painter.setBrush(glow);
    // Adds the glow to what is there, with sums capped at 255: at the centre, alpha 40 adds about
    // 40 to red, 31 to green and 17 to blue, fading to nothing at a radius of 90.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.drawRect(QRectF(0, 0, Width, Height));

    // A warm glaze over everything, as old varnish gives.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    // Multiplying leaves red alone and scales green to about 91 and blue to about 77 per cent, so
    // the whole picture turns warmer and no channel gets brighter.
    painter.fillRect(QRectF(0, 0, Width, Height), QColor(255, 232, 196));
    // Back to normal blending. The mode stays set on the painter, so without this the vignette and
    // the brush strokes would be multiplied too.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    painter.save();
    painter.translate(148, 140);
    // Stretches the round gradient into an ellipse 187.5 wide and 150 high from its centre. The
    // rectangle, 400 wide before scaling, still covers the whole picture, and beyond the radius,
    // as in the corners, the last colour goes on.
    painter.scale(1.25, 1.0);
    QRadialGradient vignette(QPointF(0, 0), 150);
    vignette.setColorAt(0.0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.35, QColor(0, 0, 0, 10));
    vignette.setColorAt(0.75, QColor(6, 3, 0, 130));
    vignette.setColorAt(1.0, QColor(6, 3, 0, 190));
    painter.setBrush(vignette);
    painter.drawRect(QRectF(-200, -200, 400, 400));
    painter.restore();

    QLinearGradient top(QPointF(0, 0), QPointF(0, 70));
    top.setColorAt(0.0, QColor(6, 3, 0, 70));
    top.setColorAt(1.0, QColor(6, 3, 0, 0));
    painter.fillRect(QRectF(0, 0, Width, 70), top);
}

// Short strokes in the colours already there, following a slow swirl, as if laid by a brush.
// The strokes' colours are read from under, painted at scale pixels to the picture's pixel.
void drawBrushwork(QPainter &painter, const QImage &under, int scale, Random &random)
{
    for (int i = 0; i < 14000; ++i) {
        const QPointF at(random.uniform(0, Width), random.uniform(0, Height));
        const QColor colour = under.pixelColor(int(at.x() * scale), int(at.y() * scale));
        const double angle = 0.9 * std::sin(at.x() * 0.031) + 0.8 * std::cos(at.y() * 0.043)
            + random.uniform(-0.3, 0.3);
        const double length = random.uniform(0.5, 1.4);
        const QPointF along(std::cos(angle) * length, std::sin(angle) * length);
        const double shift = random.uniform(0.93, 1.07);
        const QColor stroke = QColor::fromRgbF(float(std::min(1.0, colour.redF() * shift)),
            float(std::min(1.0, colour.greenF() * shift)),
            float(std::min(1.0, colour.blueF() * shift)), 0.4f);
        painter.setPen(QPen(stroke, random.uniform(0.5, 1.0), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at - along, at + along);
    }
}

// The scene at scale pixels to the picture's pixel.
QImage paintScene(int scale)
{
    Random random(SceneSeed);
    QImage canvas(Width * scale, Height * scale, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);

    drawBackground(painter, random);
    drawLances(painter);
    drawBanner(painter);
    drawCompany(painter);
    drawDrummer(painter);
    drawMusketeer(painter);
    drawLieutenant(painter);
    drawCaptain(painter);
    drawDog(painter);
    drawLightAndVignette(painter);

    const QImage under = canvas.copy();
    drawBrushwork(painter, under, scale, random);
    painter.end();
    return canvas;
}

// The mean of each Oversampling × Oversampling block.
QImage averagedDown(const QImage &canvas)
{
    QImage image(
        canvas.width() / Oversampling, canvas.height() / Oversampling, QImage::Format_RGB888);
    constexpr int Samples = Oversampling * Oversampling;
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            int red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < Oversampling; ++dy) {
                const auto *source =
                    reinterpret_cast<const QRgb *>(canvas.constScanLine(y * Oversampling + dy));
                for (int dx = 0; dx < Oversampling; ++dx) {
                    const QRgb pixel = source[x * Oversampling + dx];
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
            }
            line[3 * x] = uchar((red + Samples / 2) / Samples);
            line[3 * x + 1] = uchar((green + Samples / 2) / Samples);
            line[3 * x + 2] = uchar((blue + Samples / 2) / Samples);
        }
    }
    return image;
}

// The canvas: a fine weave of threads, stronger in the light, and a little random grain, both
// at the image's own pixels.
QImage withGrain(const QImage &image, double strength, std::uint64_t seed)
{
    Random random(seed);
    QImage grained = image.copy();
    for (int y = 0; y < grained.height(); ++y) {
        uchar *line = grained.scanLine(y);
        for (int x = 0; x < grained.width(); ++x) {
            const double weave =
                ((x + y / 2) % 3 == 0 ? 1.0 : 0.0) - ((y + x / 2) % 3 == 0 ? 1.0 : 0.0);
            const double noise = random.uniform(-1.0, 1.0) + random.uniform(-1.0, 1.0);
            uchar *pixel = line + 3 * x;
            const double brightness = (pixel[0] + pixel[1] + pixel[2]) / (3.0 * 255.0);
            const double delta = strength * (weave * (0.8 + 2.5 * brightness) + noise * 1.6);
            for (int channel = 0; channel < 3; ++channel) {
                const double value = pixel[channel] + delta * (channel == 2 ? 0.8 : 1.0);
                pixel[channel] = uchar(std::clamp(std::lround(value), 0L, 255L));
            }
        }
    }
    return grained;
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);

    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_ISLOW;
    info.optimize_coding = TRUE;
    info.write_JFIF_header = TRUE;
    info.JFIF_major_version = 1;
    info.JFIF_minor_version = 1;
    info.density_unit = 1; // dots per inch
    info.X_density = 72;
    info.Y_density = 72;
    info.write_Adobe_marker = FALSE;
    // 4:2:0: full-resolution luminance, colour differences at half resolution both ways.
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int component = 1; component < 3; ++component) {
        info.comp_info[component].h_samp_factor = 1;
        info.comp_info[component].v_samp_factor = 1;
    }

    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(
        &info, JPEG_COM, reinterpret_cast<const JOCTET *>(Address), sizeof(Address) - 1);
    while (info.next_scanline < info.image_height) {
        auto *row = const_cast<JSAMPLE *>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);

    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// The grain that makes the picture's file exactly TargetSize bytes, and the file.
struct Fitted
{
    double strength;
    std::uint64_t seed;
    QByteArray bytes;
};

std::optional<Fitted> fitToTargetSize(const QImage &scene)
{
    // Stronger grain costs more bytes. Bisect for the strength at which the first grain
    // pattern lands on the target, or as near as bisection gets.
    double weak = 0.0;
    double strong = 3.0;
    for (int step = 0; step < 24; ++step) {
        const double middle = (weak + strong) / 2;
        const qsizetype size = encodeJpeg(withGrain(scene, middle, 1), Quality).size();
        if (size == TargetSize) {
            weak = middle;
            break;
        }
        (size < TargetSize ? weak : strong) = middle;
    }

    // Other patterns of the same strength scatter a few dozen bytes either side: take the first
    // one that hits the target exactly.
    for (std::uint64_t seed = 1; seed <= LastGrainSeed; ++seed) {
        QByteArray bytes = encodeJpeg(withGrain(scene, weak, seed), Quality);
        if (bytes.size() == TargetSize) {
            std::fprintf(stderr, "make_picture: quality %d, grain strength %.6f, seed %llu\n",
                Quality, weak, static_cast<unsigned long long>(seed));
            return Fitted { weak, seed, bytes };
        }
    }
    return std::nullopt;
}

bool write(const char *path, const QByteArray &bytes)
{
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "make_picture: cannot write %s\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_picture PICTURE_FILE DOUBLE_FILE\n");
        return 2;
    }
    const QImage scene = averagedDown(paintScene(Oversampling));
    const std::optional<Fitted> fitted = fitToTargetSize(scene);
    if (!fitted) {
        std::fprintf(stderr, "make_picture: no grain seed up to %llu gives %lld bytes\n",
            static_cast<unsigned long long>(LastGrainSeed), static_cast<long long>(TargetSize));
        return 1;
    }
    if (!write(argv[1], fitted->bytes))
        return 1;

    const QImage doubleScene = averagedDown(paintScene(Oversampling * DoubleResolution));
    const QByteArray doubleBytes =
        encodeJpeg(withGrain(doubleScene, fitted->strength, fitted->seed), Quality);
    return write(argv[2], doubleBytes) ? 0 : 1;
}
