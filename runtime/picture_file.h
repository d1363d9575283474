// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PICTURE_FILE_H
#define MOZARO_PICTURE_FILE_H

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <vector>

namespace formrt {

// A picture that the user brings in a file of their own: the file read whole into memory once,
// without blocking, and then decoded from those bytes by Qt's image readers into pictures that
// fill sizes given by the program, cut from the middle. Whatever the file holds, the result is
// either whole pictures or the reason there are none.

// Why a file gives no picture.
enum class PictureFault {
    None,
    // Nothing by that name, or a link to nothing.
    Missing,
    // Links that lead round in a circle.
    LinkLoop,
    // The user may not read it.
    NotPermitted,
    // A folder, a device, a FIFO or a socket: no regular file.
    NotAFile,
    // More bytes than MaxPictureFileBytes, known before any is read.
    TooLarge,
    Empty,
    // The system could not read it.
    ReadFailed,
    // It grew or shrank while it was read.
    Changed,
    // No reader knows these bytes.
    UnknownFormat,
    // A format whose reader is not installed: missingFormat names it.
    MissingReader,
    // Its header claims more than MaxPicturePixels pixels, or a side over MaxPictureSide.
    TooManyPixels,
    // A reader knows the format but cannot decode the picture: cut short, or damaged.
    Damaged,
};

// The limits, chosen from what Qt's readers allow: a file of at most 256 MiB; a picture of at
// most 64 megapixels (Qt refuses by default an image over 256 MiB, 64 megapixels at 4 bytes a
// pixel) and no side over 32,767 pixels (the most a QImage can be painted at).
inline constexpr qint64 MaxPictureFileBytes = qint64(256) * 1024 * 1024;
inline constexpr qint64 MaxPicturePixels = qint64(64) * 1024 * 1024;
inline constexpr int MaxPictureSide = 32767;

struct PictureFileContents
{
    QByteArray bytes;
    PictureFault fault = PictureFault::None;
};

// Reads a file, named by the bytes of its path, whole: it is opened without following it into a
// device, a FIFO or a socket and without waiting on any, checked to be a regular file of at most
// MaxPictureFileBytes bytes, and read once to its end. The bytes are those the file held at
// one moment: when its size or its time of last change differs after the reading from before,
// or the reading gave another count of bytes, the fault is Changed. That moment may fall inside
// another program's write, which leaves a picture cut short (refused by decodePicture); and a
// rewrite to the same size within one tick of the file system's clock is not seen.
PictureFileContents readPictureFile(const QByteArray &path);

// Called by readPictureFile with the open file's descriptor after it is checked and before it is
// read; none by default. The tests change a file there, to see what a file that changes while it
// is read gives. Any thread may set it; it applies to every reading after.
using PictureFileReadHook = void (*)(int fd);
void setPictureFileReadHook(PictureFileReadHook hook);

struct DecodedPicture
{
    // One picture for each size asked, in that order, exactly of that size, opaque (Format_RGB32);
    // empty when fault says why there are none.
    std::vector<QImage> images;
    PictureFault fault = PictureFault::None;
    // The format whose reader is missing ("webp", "tiff", "svg"), for PictureFault::MissingReader.
    QByteArray missingFormat;
};

// Decodes the first picture that the bytes hold, turned as their orientation (EXIF) says, and
// for each size the centred part of it with that size's proportions, as large as the picture
// allows, scaled smoothly to that size; transparent parts are shown over background. The
// picture is decoded at the size that the cut needs where the reader can scale while decoding,
// and its header is checked against the limits before any pixel is decoded. An empty size gets a
// null image in its place. Safe on any thread: it uses QImage, QImageReader and QPainter on a
// QImage alone. It sets QImageReader's allocation limit for the process, once, to what a picture
// at the limits needs.
DecodedPicture decodePicture(
    const QByteArray &bytes, const std::vector<QSize> &sizes, const QColor &background);

} // namespace formrt

#endif
