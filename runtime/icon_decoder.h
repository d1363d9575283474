// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_ICON_DECODER_H
#define MOZARO_ICON_DECODER_H

#include <QIcon>

class QString;

namespace formrt {

// A window icon from an icon file (.ico), a program's resource or a file on disk. Its images of
// 8 bits to the pixel with a palette and a transparency mask, the classic kind, are read here
// without looking for an image plugin; any other icon file goes to Qt's reader.
QIcon loadIcon(const QString &path);

} // namespace formrt

#endif
