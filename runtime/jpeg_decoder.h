// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_JPEG_DECODER_H
#define MOZARO_JPEG_DECODER_H

#include <QImage>

class QString;

namespace formrt {

// Decodes a JPEG file, a program's resource or a file on disk, with the JPEG library linked into
// the program: no image plugin is looked for or loaded. The pixels are those Qt's own JPEG
// reader gives (the library's default, accurate decoding), as QImage::Format_RGB32. A file that
// cannot be read or is no JPEG gives a null image.
QImage decodeJpeg(const QString &path);

} // namespace formrt

#endif
