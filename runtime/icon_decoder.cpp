// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/icon_decoder.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace formrt {

namespace {

    // Reads the classic palette images out of an icon file directly and leaves everything else to
    // Qt. loadIcon checks the directory at the front of the data, then passes the offset and
    // length of each entry to decodeEntry, which answers with a null image for whatever it does
    // not handle. One null image is enough to drop the icon built so far and have Qt read the path
    // instead. The small readers take little-endian numbers and rely on their callers having
    // compared sizes first.
    quint16 word(const QByteArray &data, qsizetype at)
    {
        return qFromLittleEndian<quint16>(data.constData() + at);
    }

    quint32 dword(const QByteArray &data, qsizetype at)
    {
        return qFromLittleEndian<quint32>(data.constData() + at);
    }

    // The rows of a bitmap of width pixels at bits to the pixel, padded to whole 32-bit words.
    qsizetype rowBytes(int width, int bits)
    {
        // Adding 31 before the division rounds up to a whole word: 17 pixels take 20 bytes at 8
        // bits and 4 bytes at 1 bit.
        return ((static_cast<qsizetype>(width) * bits + 31) / 32) * 4;
    }

    // One image of the file: a bitmap header, a palette, the colour bitmap and the mask, both
    // bottom row first; a set mask bit makes its pixel transparent. A null image for any other
    // kind, or for data that does not hold together.
    QImage decodeEntry(const QByteArray &data, qsizetype offset, qsizetype length)
    {
        constexpr qsizetype HeaderSize = 40;
        // The range tests stand before dword, so the header is read only once its 40 bytes are
        // known to lie inside the data.
        if (offset < 0 || length < HeaderSize || offset + length > data.size()
            || dword(data, offset) != HeaderSize)
            return QImage();
        const auto width = static_cast<qint32>(dword(data, offset + 4));
        const auto doubleHeight = static_cast<qint32>(dword(data, offset + 8));
        const quint16 bits = word(data, offset + 14);
        const quint32 compression = dword(data, offset + 16);
        quint32 colours = dword(data, offset + 32);
        if (width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight % 2 != 0
            || doubleHeight / 2 > 256 || bits != 8 || compression != 0 || colours > 256)
            return QImage();
        if (colours == 0)
            colours = 256;
        // The stored height counts the colour rows and the mask rows together: 64 means an image
        // 32 pixels high.
        const int height = doubleHeight / 2;
        const qsizetype palette = offset + HeaderSize;
        const qsizetype pixels = palette + colours * 4;
        const qsizetype mask = pixels + rowBytes(width, 8) * height;
        // The mask comes last, so this one test covers the palette and the pixels too. A 32 by 32
        // image with 256 colours needs 40 + 1024 + 1024 + 128 = 2216 bytes.
        if (mask + rowBytes(width, 1) * height > offset + length)
            return QImage();
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            const int row = height - 1 - y;
            const auto *indices = reinterpret_cast<const uchar *>(
                data.constData() + pixels + rowBytes(width, 8) * row);
            const auto *bitsOfMask =
                reinterpret_cast<const uchar *>(data.constData() + mask + rowBytes(width, 1) * row);
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
                const bool transparent = bitsOfMask[x / 8] & (0x80 >> (x % 8));
                // An index past the palette becomes a transparent pixel, which also keeps the
                // palette read below within its entries.
                if (transparent || indices[x] >= colours) {
                    line[x] = 0;
                    continue;
                }
                const auto *bgr =
                    reinterpret_cast<const uchar *>(data.constData() + palette + indices[x] * 4);
                line[x] = qRgb(bgr[2], bgr[1], bgr[0]);
            }
        }
        return image;
    }

} // namespace

QIcon loadIcon(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty data, fails the size test below and so goes to Qt.
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    constexpr qsizetype DirectorySize = 6;
    constexpr qsizetype EntrySize = 16;
    if (data.size() < DirectorySize || word(data, 0) != 0 || word(data, 2) != 1)
        return QIcon(path);
    const quint16 count = word(data, 4);
    if (count == 0 || DirectorySize + count * EntrySize > data.size())
        return QIcon(path);
    QIcon icon;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype entry = DirectorySize + i * EntrySize;
        const QImage image = decodeEntry(data, dword(data, entry + 12), dword(data, entry + 8));
        if (image.isNull())
            return QIcon(path);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace formrt
