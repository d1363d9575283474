// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FONTS_H
#define MOZARO_FONTS_H

#include <QStringList>

namespace formrt {

// Sets up the fonts that the application's text is laid out in, before Qt first needs a font.
// The first call decides for the whole process: when each of the program's font files (resource
// paths) can be read, the application's text uses these fonts alone, laid out the same on every
// machine, and Qt's font configuration is made from them instead of read from the system's;
// otherwise the system's fonts serve. Every call replaces the faces that forms are commonly
// designed with and the system lacks (Times New Roman, Arial, Courier New) by installed faces of
// the same metrics.
void setUpFonts(const QStringList &fonts);

} // namespace formrt

#endif
