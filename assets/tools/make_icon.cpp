// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// Turns the icon's pixel map (mozaro-icon.txt) into the window icon mozaro.ico and the desktop
// icons under icons/hicolor/, so that every icon of the program shows the same pixels.
//
// Usage: make_icon PIXEL_MAP OUTPUT_FOLDER

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int IconSize = 32;
constexpr int PaletteEntries = 256;
constexpr char Transparent = '.';

// The pixel map: a palette in the order of its legend and one palette index a pixel, row by row
// from the top. Transparent pixels hold index 0, which must therefore be black.
struct PixelMap
{
    QList<QRgb> palette;
    QList<int> indices; // IconSize * IconSize, -1 where transparent
};

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

PixelMap readPixelMap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(path));

    static const QRegularExpression legendLine(
        QStringLiteral("^(\\S) +#([0-9a-fA-F]{6})(?: +.*)?$"));
    PixelMap map;
    QString symbols;
    QStringList rows;
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch legend = legendLine.match(line);
        if (legend.hasMatch() && rows.isEmpty()) {
            const QChar symbol = legend.captured(1).at(0);
            const QRgb colour = qRgb(0, 0, 0) | legend.captured(2).toUInt(nullptr, 16);
            if (symbol == QLatin1Char(Transparent) || symbols.contains(symbol))
                fail(QStringLiteral("line %1: symbol '%2' used twice").arg(lineNumber).arg(symbol));
            if (map.palette.contains(colour))
                fail(QStringLiteral("line %1: colour listed twice").arg(lineNumber));
            symbols.append(symbol);
            map.palette.append(colour);
        } else if (line.size() == IconSize) {
            rows.append(line);
        } else {
            fail(QStringLiteral("line %1: neither a legend line nor a row of %2 pixels")
                     .arg(lineNumber)
                     .arg(IconSize));
        }
    }

    if (rows.size() != IconSize)
        fail(QStringLiteral("%1 rows of pixels instead of %2").arg(rows.size()).arg(IconSize));
    if (map.palette.isEmpty() || map.palette.first() != qRgb(0, 0, 0))
        fail(QStringLiteral("the first colour of the legend must be #000000"));
    if (map.palette.size() > PaletteEntries)
        fail(QStringLiteral("more than %1 colours").arg(PaletteEntries));

    QList<bool> used(map.palette.size(), false);
    for (const QString &row : rows) {
        for (const QChar symbol : row) {
            if (symbol == QLatin1Char(Transparent)) {
                map.indices.append(-1);
                continue;
            }
            const int index = symbols.indexOf(symbol);
            if (index < 0)
                fail(QStringLiteral("symbol '%1' is not in the legend").arg(symbol));
            map.indices.append(index);
            used[index] = true;
        }
    }
    // Every legend colour shows, so the legend's length is the number of colours used.
    if (used.contains(false))
        fail(QStringLiteral("colour '%1' is listed but never used")
                 .arg(symbols.at(used.indexOf(false))));
    return map;
}

void appendUInt16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char(value >> 8));
}

void appendUInt32(QByteArray &bytes, quint32 value)
{
    appendUInt16(bytes, quint16(value & 0xffff));
    appendUInt16(bytes, quint16(value >> 16));
}

// One 32 × 32 image of 8 bits a pixel: the icon directory, then a BITMAPINFOHEADER (its height
// counts the colour bitmap and the mask), the 256-entry palette, the colour bitmap and the 1-bit
// mask, both stored bottom row first. A set mask bit is a transparent pixel.
QByteArray icoFile(const PixelMap &map)
{
    constexpr quint32 HeaderSize = 40;
    constexpr quint32 PaletteSize = PaletteEntries * 4;
    constexpr quint32 ColourSize = IconSize * IconSize; // rows of 32 bytes need no padding
    constexpr quint32 MaskRowSize = ((IconSize + 31) / 32) * 4;
    constexpr quint32 MaskSize = MaskRowSize * IconSize;
    constexpr quint32 ImageOffset = 6 + 16;

    QByteArray bytes;
    appendUInt16(bytes, 0); // reserved
    appendUInt16(bytes, 1); // type: icon
    appendUInt16(bytes, 1); // number of images

    bytes.append(char(IconSize)); // width
    bytes.append(char(IconSize)); // height
    bytes.append(char(0)); // colour count: 0 stands for 256
    bytes.append(char(0)); // reserved
    appendUInt16(bytes, 1); // planes
    appendUInt16(bytes, 8); // bits a pixel
    appendUInt32(bytes, HeaderSize + PaletteSize + ColourSize + MaskSize);
    appendUInt32(bytes, ImageOffset);

    appendUInt32(bytes, HeaderSize);
    appendUInt32(bytes, IconSize); // width
    appendUInt32(bytes, 2 * IconSize); // height of colour bitmap and mask together
    appendUInt16(bytes, 1); // planes
    appendUInt16(bytes, 8); // bits a pixel
    appendUInt32(bytes, 0); // no compression
    appendUInt32(bytes, ColourSize + MaskSize);
    appendUInt32(bytes, 0); // horizontal resolution
    appendUInt32(bytes, 0); // vertical resolution
    appendUInt32(bytes, 0); // colours used: all 256 entries are stored
    appendUInt32(bytes, 0); // important colours: all

    // Palette entries are blue, green, red, reserved; the unused ones stay black.
    for (int i = 0; i < PaletteEntries; ++i) {
        const QRgb colour = i < map.palette.size() ? map.palette.at(i) : qRgb(0, 0, 0);
        bytes.append(char(qBlue(colour)));
        bytes.append(char(qGreen(colour)));
        bytes.append(char(qRed(colour)));
        bytes.append(char(0));
    }

    for (int y = IconSize - 1; y >= 0; --y) {
        for (int x = 0; x < IconSize; ++x)
            bytes.append(char(qMax(0, map.indices.at(y * IconSize + x))));
    }

    for (int y = IconSize - 1; y >= 0; --y) {
        QByteArray row(MaskRowSize, '\0');
        for (int x = 0; x < IconSize; ++x) {
            if (map.indices.at(y * IconSize + x) < 0)
                row[x / 8] = char(row.at(x / 8) | (0x80 >> (x % 8)));
        }
        bytes.append(row);
    }
    return bytes;
}

QImage iconImage(const PixelMap &map)
{
    QImage image(IconSize, IconSize, QImage::Format_ARGB32);
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const int index = map.indices.at(y * IconSize + x);
            image.setPixel(x, y, index < 0 ? qRgba(0, 0, 0, 0) : map.palette.at(index));
        }
    }
    return image;
}

// Larger sizes repeat pixels (nearest neighbour), so the edges stay crisp.
QImage scaledUp(const QImage &image, int size)
{
    QImage scaled(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            scaled.setPixel(x, y, image.pixel(x * image.width() / size, y * image.height() / size));
    }
    return scaled;
}

// Half size: each pixel is the mean of a 2 × 2 block, weighted by opacity so that transparent
// pixels lend no colour to the edge.
QImage halved(const QImage &image)
{
    QImage half(image.width() / 2, image.height() / 2, QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            int red = 0, green = 0, blue = 0, alpha = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb pixel = image.pixel(2 * x + dx, 2 * y + dy);
                    red += qRed(pixel) * qAlpha(pixel);
                    green += qGreen(pixel) * qAlpha(pixel);
                    blue += qBlue(pixel) * qAlpha(pixel);
                    alpha += qAlpha(pixel);
                }
            }
            if (alpha == 0) {
                half.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            half.setPixel(x, y,
                qRgba((red + alpha / 2) / alpha, (green + alpha / 2) / alpha,
                    (blue + alpha / 2) / alpha, (alpha + 2) / 4));
        }
    }
    return half;
}

// One crisp-edged rectangle for each horizontal run of a colour.
QByteArray svgFile(const PixelMap &map)
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- SPDX-License-Identifier: MIT -->\n"
        << "<!-- SPDX-FileCopyrightText: 2026 The Mozaro developers -->\n"
        << "<!-- Made by make-assets.sh from mozaro-icon.txt. -->\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << IconSize << "\" height=\""
        << IconSize << "\" viewBox=\"0 0 " << IconSize << ' ' << IconSize
        << "\" shape-rendering=\"crispEdges\">\n"
        << "  <title>Mozaro</title>\n";
    for (int y = 0; y < IconSize; ++y) {
        int x = 0;
        while (x < IconSize) {
            const int index = map.indices.at(y * IconSize + x);
            int end = x + 1;
            while (end < IconSize && map.indices.at(y * IconSize + end) == index)
                ++end;
            if (index >= 0) {
                out << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\""
                    << QColor(map.palette.at(index)).name(QColor::HexRgb) << "\"/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    out.flush();
    return svg.toUtf8();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

void writePng(const QString &path, const QImage &image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG"))
        fail(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon PIXEL_MAP OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        const PixelMap map = readPixelMap(QString::fromLocal8Bit(argv[1]));
        const QDir out(QString::fromLocal8Bit(argv[2]));
        const QString hicolor = out.filePath(QStringLiteral("icons/hicolor/%1/apps/mozaro.%2"));

        writeFile(out.filePath(QStringLiteral("mozaro.ico")), icoFile(map));

        const QImage icon = iconImage(map);
        writePng(hicolor.arg(QStringLiteral("16x16"), QStringLiteral("png")), halved(icon));
        for (const int size : { 32, 48, 64, 128 }) {
            writePng(hicolor.arg(QStringLiteral("%1x%1").arg(size), QStringLiteral("png")),
                scaledUp(icon, size));
        }
        writeFile(hicolor.arg(QStringLiteral("scalable"), QStringLiteral("svg")), svgFile(map));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
