// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_SCREEN_CHECKS_H
#define MOZARO_SCREEN_CHECKS_H

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

// What the end-to-end tests read off the screen: the colours of areas and the pieces that
// boxes show.
namespace screenchecks {

// A colour as "RGB(r, g, b)".
QString rgb(QRgb colour);
// Empty when every pixel of the area is colour, otherwise the first one that is not.
QString allOf(const QImage &image, const QRect &area, QRgb colour);
// Numbers as one line: "3 0 17 …".
QString listed(const QList<int> &numbers);

// The embedded picture (":/picture.jpg", linked from mozaro_images), in QImage::Format_RGB32.
QImage embeddedPicture();
// The 300 × 250 picture that the program cuts from a player's file and plays with on a screen
// of one device pixel to the pixel: the file read and decoded by the program's own runtime.
// Gives what keeps the file from giving one, or an empty text.
QString playersPicture(const QString &path, QImage *picture);

// The 30 pieces as the program draws them into its boxes, cut from the same picture: the
// embedded one, or the cut of a player's file. A piece reaches a 24-bit screen unscaled and in
// the colours it was decoded in, so a box shows exactly the pixels of its tile; no likeness is
// needed. Each tile leaves out a ring of inset pixels at the edges of the box's drawing area,
// where the keyboard's focus mark may lie.
class PieceTiles
{
public:
    explicit PieceTiles(int inset = 0) : m_inset(inset) { }

    // Cuts the tiles from the embedded picture, or from picture; gives what is wrong with the
    // picture, or an empty text.
    QString load();
    QString load(const QImage &picture);
    // Reads the piece of every tray slot into deal; gives what keeps the tray from showing the
    // 30 pieces once each.
    QString readTray(const QImage &image, QList<int> *deal) const;
    // The piece whose tile a drawing area of a box shows, or -1.
    int pieceIn(const QImage &image, const QRect &drawingArea) const;
    // Whether the drawing area shows piece n.
    bool shows(const QImage &image, const QRect &drawingArea, int n) const;
    // The part of a drawing area that the tiles cover.
    QRect covered(const QRect &drawingArea) const;

private:
    int m_inset;
    QList<QImage> m_tiles;
};

} // namespace screenchecks

#endif
