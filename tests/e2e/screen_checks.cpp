// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/e2e/screen_checks.h"

#include "runtime/picture_file.h"
#include "tests/window_layout.h"

#include <QColor>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace screenchecks {

using namespace windowlayout;

// Compares screen pixels exactly with expected colours and with tiles cut from the picture in
// play. The picture comes from the embedded resource or a player's file, and PieceTiles::load()
// cuts it into m_tiles, whose index is the piece number. Tray and cell reads then look up the same
// cut of a grab among those tiles, so load() must succeed before them.
QString rgb(QRgb colour)
{
    return QStringLiteral("RGB(%1, %2, %3)")
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour));
}

// Both bounds are inclusive, as QRect's bottom() and right() are the last row and column. An empty
// area passes, having no pixel to differ. The alpha byte is compared too, so colour must be opaque
// for an RGB32 image.
QString allOf(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != colour) {
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(rgb(image.pixel(x, y)), rgb(colour));
            }
        }
    }
    return {};
}

QString listed(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(u' ');
}

QImage embeddedPicture()
{
    // QImage's comparison treats different formats as unequal, so the picture takes the format of
    // the screen grabs.
    return QImage(QStringLiteral(":/picture.jpg")).convertToFormat(QImage::Format_RGB32);
}

QString playersPicture(const QString &path, QImage *picture)
{
    const formrt::PictureFileContents contents = formrt::readPictureFile(QFile::encodeName(path));
    if (contents.fault == formrt::PictureFault::Missing)
        return QStringLiteral("there is no file %1").arg(path);
    if (contents.fault != formrt::PictureFault::None)
        return QStringLiteral("%1 cannot be read as a picture file").arg(path);
    const formrt::DecodedPicture decoded =
        formrt::decodePicture(contents.bytes, { PictureSize }, Qt::white);
    // One size was asked for, so exactly one image must come back before front() is used.
    if (decoded.fault != formrt::PictureFault::None || decoded.images.size() != 1)
        return QStringLiteral("%1 gives no picture").arg(path);
    *picture = decoded.images.front().convertToFormat(QImage::Format_RGB32);
    return {};
}

QString PieceTiles::load()
{
    return load(embeddedPicture());
}

// A picture of the wrong size is refused before the old tiles are cleared.
QString PieceTiles::load(const QImage &picture)
{
    if (picture.size() != PictureSize) {
        return QStringLiteral("the picture is %1 × %2, not %3 × %4")
            .arg(picture.width())
            .arg(picture.height())
            .arg(PictureSize.width())
            .arg(PictureSize.height());
    }
    m_tiles.clear();
    for (int n = 0; n < Pieces; ++n) {
        // Pieces are numbered down each column: if Rows is 5, piece 7 lies in column 1, row 2.
        const QRect area((n / Rows) * BoxSize, (n % Rows) * BoxSize, AreaSize, AreaSize);
        m_tiles << picture.copy(covered(area));
    }
    // pieceIn() returns the first match, so of two equal tiles the later piece could not be found.
    for (int a = 0; a < Pieces; ++a) {
        for (int b = a + 1; b < Pieces; ++b) {
            if (m_tiles[a] == m_tiles[b]) {
                return QStringLiteral("pieces %1 and %2 look the same in their boxes, so the "
                                      "screen cannot tell them apart")
                    .arg(a)
                    .arg(b);
            }
        }
    }
    return {};
}

int PieceTiles::pieceIn(const QImage &image, const QRect &drawingArea) const
{
    const QImage shown = image.copy(covered(drawingArea));
    const auto found = std::find(m_tiles.cbegin(), m_tiles.cend(), shown);
    return found == m_tiles.cend() ? -1 : static_cast<int>(found - m_tiles.cbegin());
}

// As many slots as pieces, with no piece twice, means that each piece shows once. If piece 4 is in
// slots 2 and 9, slotOf[4] is already 2 when slot 9 is read. The deal is written only after the
// whole tray has passed.
QString PieceTiles::readTray(const QImage &image, QList<int> *deal) const
{
    QList<int> pieces;
    QList<int> slotOf(Pieces, -1);
    for (int j = 0; j < Pieces; ++j) {
        const int n = pieceIn(image, drawingArea(traySlot(j)));
        if (n < 0)
            return QStringLiteral("tray slot %1 shows none of the 30 pieces").arg(j);
        if (slotOf[n] >= 0)
            return QStringLiteral("piece %1 shows in tray slots %2 and %3")
                .arg(n)
                .arg(slotOf[n])
                .arg(j);
        slotOf[n] = j;
        pieces << n;
    }
    if (deal)
        *deal = pieces;
    return {};
}

// Needs loaded tiles and n from 0 to Pieces - 1, since at() does not accept another index.
bool PieceTiles::shows(const QImage &image, const QRect &drawingArea, int n) const
{
    return image.copy(covered(drawingArea)) == m_tiles.at(n);
}

// Tiles and grabs are both cut through here, which keeps their sizes equal: an inset of 2 makes 40
// × 40 into 36 × 36.
QRect PieceTiles::covered(const QRect &drawingArea) const
{
    return drawingArea.adjusted(m_inset, m_inset, -m_inset, -m_inset);
}

} // namespace screenchecks
