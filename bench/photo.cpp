// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The player's photograph for the benchmark of opening a picture file, and the check that the
// game's first frame shows it. photo.sh makes the files in its run (they are tens of megabytes,
// so they are not kept in the repository) and times the game opening them.
//
//   mozaro_photo [--seed N] [--width W] [--height H] [--jpeg FILE] [--png FILE]
//   mozaro_photo --pieces-of FRAME --picture FILE
//
// The first form paints a landscape that compresses as a photograph does: a sky in smooth
// gradients with soft clouds, ground of fractal texture at every scale from the whole picture
// down to a few pixels, haze towards the horizon, and a camera's sensor noise on every pixel; the
// same seed gives the same pixels. It writes the picture as a baseline JPEG of quality 90 with
// the colour at half the resolution both ways (4:2:0), as a camera writes it, and as an 8-bit
// RGB PNG, and checks the JPEG's frame header says so.
//
// The second prints, for each tray slot of a frame of the game (a binary PPM of its window, as
// mozaro_first_frame --frame writes it), the piece of the file's 300 x 250 cut that it shows:
// the cut is the centred part of the picture with the proportions of 300 x 250, as large as the
// picture allows, scaled smoothly to that size. The game decodes the file its own way (a JPEG at
// a reduced size), so a slot matches the piece it differs least from, by the mean difference of
// its channels after a blur over 3 x 3 pixels; it fails unless every slot matches a piece
// closely and the 30 slots show the 30 pieces.
#include "bench/tool_options.h"
#include "tests/window_layout.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace windowlayout;

// A lattice point's value in [0, 1), from its coordinates and a salt (the seed and the layer).
float lattice(std::uint32_t x, std::uint32_t y, std::uint32_t salt)
{
    std::uint32_t h = x * 0x8da6b343U ^ y * 0xd8163841U ^ salt * 0xcb1ab31fU;
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    h *= 0x297a2d39U;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) * (1.0F / 16777216.0F);
}

// Value noise of period 1: the lattice values blended smoothly between the points around.
float valueNoise(float x, float y, std::uint32_t salt)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(fx));
    const auto iy = static_cast<std::uint32_t>(static_cast<std::int32_t>(fy));
    float tx = x - fx;
    float ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float top = lattice(ix, iy, salt) * (1 - tx) + lattice(ix + 1, iy, salt) * tx;
    const float bottom = lattice(ix, iy + 1, salt) * (1 - tx) + lattice(ix + 1, iy + 1, salt) * tx;
    return top * (1 - ty) + bottom * ty;
}

// Fractal noise in [0, 1): octaves from the period given down, each at half the period of the
// one before and gain times its weight.
float fractal(float x, float y, float period, int octaves, float gain, std::uint32_t salt)
{
    float sum = 0;
    float weight = 1;
    float total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * valueNoise(x / period, y / period, salt + static_cast<std::uint32_t>(o));
        total += weight;
        weight *= gain;
        period *= 0.5F;
    }
    return sum / total;
}

// A sensor's noise: near-normal, of mean 0 and deviation 1, from three uniform draws.
float sensorNoise(std::uint32_t x, std::uint32_t y, std::uint32_t salt)
{
    const float u = lattice(x, y, salt) + lattice(x, y, salt + 1) + lattice(x, y, salt + 2);
    return (u - 1.5F) * 2.0F;
}

float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

float smoothStep(float edge0, float edge1, float v)
{
    const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0F, 1.0F);
    return t * t * (3 - 2 * t);
}

unsigned char channel(float v)
{
    return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

// Paints rows [first, last) of the landscape into an RGB888 picture.
void paintRows(uchar *bits, qsizetype bytesPerLine, int width, int height, int first, int last,
    std::uint32_t seed)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The layers' salts: each draws its own lattice.
    const std::uint32_t s = seed * 64;
    for (int row = first; row < last; ++row) {
        uchar *line = bits + row * bytesPerLine;
        const float y = static_cast<float>(row);
        const float v = y / h;
        for (int column = 0; column < width; ++column) {
            const float x = static_cast<float>(column);
            // The horizon wanders, hills over it.
            const float horizon = 0.42F + 0.14F * (fractal(x, 0, w * 0.6F, 4, 0.5F, s) - 0.5F)
                + 0.08F * (fractal(x, 0, w * 0.15F, 3, 0.5F, s + 8) - 0.5F);
            float r = 0;
            float g = 0;
            float b = 0;
            if (v < horizon) {
                // The sky: deep blue above, pale at the horizon, soft clouds.
                const float t = v / horizon;
                r = mix(48, 196, t * t);
                g = mix(96, 212, t);
                b = mix(180, 232, std::sqrt(t));
                const float cloud =
                    smoothStep(0.5F, 0.75F, fractal(x, y * 2.2F, w * 0.25F, 6, 0.55F, s + 16));
                const float shade = 0.8F + 0.2F * fractal(x, y, w * 0.02F, 4, 0.6F, s + 24);
                r = mix(r, 250 * shade, cloud);
                g = mix(g, 248 * shade, cloud);
                b = mix(b, 245 * shade, cloud);
            } else {
                // The ground: fields that change colour over the picture, with texture at every
                // scale, lighter and bluer in the distance.
                const float depth = std::clamp((v - horizon) / (1 - horizon), 0.0F, 1.0F);
                const float field = fractal(x, y * 3, w * 0.2F, 3, 0.5F, s + 32);
                r = mix(68, 150, field);
                g = mix(96, 124, field);
                b = mix(36, 72, field);
                const float scale = 0.25F + 0.75F * depth;
                const float texture = fractal(x / scale, y / scale, 220, 7, 0.62F, s + 40) - 0.5F;
                const float fine = fractal(x, y, 8, 3, 0.7F, s + 48) - 0.5F;
                const float light = 1 + 1.1F * texture + (0.7F + 0.6F * depth) * fine;
                r *= light;
                g *= light;
                b *= light;
                const float haze = std::pow(1 - depth, 6.0F) * 0.7F;
                r = mix(r, 190, haze);
                g = mix(g, 205, haze);
                b = mix(b, 225, haze);
            }
            // Vignetting, as a lens darkens the corners.
            const float dx = x / w - 0.5F;
            const float dy = y / h - 0.5F;
            const float vignette = 1 - 0.35F * (dx * dx + dy * dy);
            const auto ux = static_cast<std::uint32_t>(column);
            const auto uy = static_cast<std::uint32_t>(row);
            const float luma = 5.5F * sensorNoise(ux, uy, s + 56);
            uchar *pixel = line + column * 3;
            pixel[0] = channel(r * vignette + luma + 2.0F * sensorNoise(ux, uy, s + 59));
            pixel[1] = channel(g * vignette + luma);
            pixel[2] = channel(b * vignette + luma + 2.0F * sensorNoise(ux, uy, s + 62));
        }
    }
}

QImage landscape(int width, int height, std::uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int bands = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
    std::vector<std::thread> painters;
    for (int band = 0; band < bands; ++band) {
        const int first = height * band / bands;
        const int last = height * (band + 1) / bands;
        painters.emplace_back(paintRows, bits, bytesPerLine, width, height, first, last, seed);
    }
    for (std::thread &painter : painters)
        painter.join();
    return image;
}

// The JPEG's frame header: baseline (SOF0), 8 bits, three components, luma sampled 2 x 2 and
// both chroma components 1 x 1. An empty text when so, else what differs.
QString checkJpegFrame(const QByteArray &bytes)
{
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<uchar>(bytes[at]) != 0xFF)
            return QStringLiteral("no marker where one should be");
        const auto marker = static_cast<uchar>(bytes[at + 1]);
        const int length =
            static_cast<uchar>(bytes[at + 2]) * 256 + static_cast<uchar>(bytes[at + 3]);
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return QStringLiteral("not baseline (frame marker 0x%1)").arg(marker, 0, 16);
        if (marker == 0xC0) {
            const char *frame = bytes.constData() + at + 4;
            if (at + 4 + 15 > bytes.size() || frame[0] != 8 || frame[5] != 3)
                return QStringLiteral("not 8 bits in three components");
            if (static_cast<uchar>(frame[7]) != 0x22 || static_cast<uchar>(frame[10]) != 0x11
                || static_cast<uchar>(frame[13]) != 0x11)
                return QStringLiteral("the colour not sampled 4:2:0");
            return {};
        }
        at += 2 + length;
    }
    return QStringLiteral("no frame header");
}

void write(const bench::ToolOptions &options, const QImage &image, const char *option,
    const char *format, int quality)
{
    const QString path = options.text(option);
    if (path.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        options.fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        options.fail(QStringLiteral("cannot read back ") + path);
    const QByteArray bytes = file.readAll();
    if (qstrcmp(format, "jpeg") == 0) {
        const QString fault = checkJpegFrame(bytes);
        if (!fault.isEmpty())
            options.fail(path + QStringLiteral(": ") + fault);
    } else if (bytes.size() < 26 || bytes[24] != 8 || bytes[25] != 2) {
        options.fail(path + QStringLiteral(": not 8-bit RGB"));
    }
    const double megapixels = static_cast<double>(image.width()) * image.height() / 1e6;
    std::printf("%s %s %dx%d %lld bytes %.2f bits a pixel, written in %lld ms\n", format,
        qPrintable(path), image.width(), image.height(), static_cast<long long>(bytes.size()),
        static_cast<double>(bytes.size()) * 8 / (megapixels * 1e6),
        static_cast<long long>(timer.elapsed()));
}

// The centred part of the picture with the cut's proportions, as large as it allows, scaled
// smoothly to the cut.
QImage expectedCut(const QImage &picture)
{
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    QSize part(static_cast<int>(w), static_cast<int>(h));
    if (w * PictureSize.height() > h * PictureSize.width())
        part.setWidth(static_cast<int>(h * PictureSize.width() / PictureSize.height()));
    else
        part.setHeight(static_cast<int>(w * PictureSize.height() / PictureSize.width()));
    const QRect centre(
        QPoint((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2), part);
    return picture.copy(centre)
        .scaled(PictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// The picture with each pixel the mean of the 3 x 3 around it (as far as the picture goes).
QImage blurred(const QImage &image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int v = std::max(0, y - 1); v <= std::min(image.height() - 1, y + 1); ++v) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(v));
                for (int u = std::max(0, x - 1); u <= std::min(image.width() - 1, x + 1); ++u) {
                    r += qRed(line[u]);
                    g += qGreen(line[u]);
                    b += qBlue(line[u]);
                    ++n;
                }
            }
            o[x] = qRgb(r / n, g / n, b / n);
        }
    }
    return out;
}

// The mean difference of the channels of two pictures of one size, in levels of 255.
double meanDifference(const QImage &a, const QImage &b)
{
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                + std::abs(qBlue(p[x]) - qBlue(q[x]));
        }
    }
    return static_cast<double>(sum) / (3.0 * a.width() * a.height());
}

int printPieces(const bench::ToolOptions &options)
{
    // A slot shows its piece closely when, both blurred over 3 x 3 pixels, they differ by at
    // most this many levels on the mean. The blur leaves out where the cut falls within a
    // pixel: the game's cut, decoded at an eighth, scaled to 375 x 250 and cut at a whole pixel
    // of that, stands half a pixel from ours and differs from it by 1.3 levels (3.7 unblurred);
    // two neighbouring pieces of the sky differ by about 6.7.
    const double close = 3;
    const QImage frame = QImage(options.text("pieces-of")).convertToFormat(QImage::Format_RGB32);
    if (frame.size() != ClientSize)
        options.fail(QStringLiteral("cannot read a frame of the window's size from ")
            + options.text("pieces-of"));
    QImageReader reader(options.text("picture"));
    reader.setAllocationLimit(0);
    const QImage picture = reader.read();
    if (picture.isNull())
        options.fail(QStringLiteral("cannot read the picture %1: %2")
                         .arg(options.text("picture"), reader.errorString()));
    const QImage cut = blurred(expectedCut(picture));
    std::array<QImage, Pieces> pieces;
    for (int piece = 0; piece < Pieces; ++piece)
        pieces[piece] = cut.copy(pieceArea(piece));
    QStringList deal;
    std::array<bool, Pieces> shown {};
    double worst = 0;
    double nearestOther = 255;
    for (int slot = 0; slot < Pieces; ++slot) {
        const QImage area = blurred(frame.copy(drawingArea(traySlot(slot))));
        std::array<double, Pieces> differences {};
        for (int piece = 0; piece < Pieces; ++piece)
            differences[piece] = meanDifference(area, pieces[piece]);
        const auto best = std::min_element(differences.begin(), differences.end());
        const auto piece = static_cast<int>(best - differences.begin());
        if (*best > close)
            options.fail(QStringLiteral("tray slot %1 shows no piece of the file's cut (the "
                                        "nearest, %2, differs by %3 levels)")
                             .arg(slot)
                             .arg(piece)
                             .arg(*best, 0, 'f', 1));
        if (shown[piece])
            options.fail(QStringLiteral("piece %1 shows in two tray slots").arg(piece));
        shown[piece] = true;
        worst = std::max(worst, *best);
        for (int other = 0; other < Pieces; ++other) {
            if (other != piece)
                nearestOther = std::min(nearestOther, differences[other]);
        }
        deal << QString::number(piece);
    }
    std::printf("%s worst %.2f next %.2f\n", qPrintable(deal.join(u',')), worst, nearestOther);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::ToolOptions options(argc, argv, "mozaro_photo",
        "Makes a photograph-like picture file of a player's, or checks that a frame of the game "
        "shows one.",
        {
            { "seed", "N", "1", "the seed of the picture" },
            { "width", "W", "6000", "its width in pixels" },
            { "height", "H", "4000", "its height in pixels" },
            { "jpeg", "FILE", "", "write it as a JPEG of quality 90, 4:2:0" },
            { "png", "FILE", "", "write it as an 8-bit RGB PNG" },
            { "pieces-of", "FRAME", "",
                "print the pieces of --picture's cut that a frame's tray slots show" },
            { "picture", "FILE", "", "the picture file whose pieces --pieces-of looks for" },
        });
    if (!options.text("pieces-of").isEmpty())
        return printPieces(options);
    const long width = options.number("width");
    const long height = options.number("height");
    if (width < 1 || height < 1 || width > 30000 || height > 30000)
        options.fail(QStringLiteral("the sides are 1 to 30000 pixels"));
    QElapsedTimer timer;
    timer.start();
    const QImage image = landscape(static_cast<int>(width), static_cast<int>(height),
        static_cast<std::uint32_t>(options.number("seed")));
    std::printf(
        "painted %ldx%ld in %lld ms\n", width, height, static_cast<long long>(timer.elapsed()));
    write(options, image, "jpeg", "jpeg", 90);
    write(options, image, "png", "png", -1);
    return 0;
}
