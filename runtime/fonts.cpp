// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/fonts.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

namespace formrt {

namespace {

    // Faces that forms are commonly designed with, and the installed faces of the same metrics
    // that stand in for them where they are missing.
    struct FaceSubstitute
    {
        const char *designed;
        const char *installed;
    };

    constexpr FaceSubstitute FaceSubstitutes[] = {
        { "Times New Roman", "Liberation Serif" },
        { "Arial", "Liberation Sans" },
        { "Courier New", "Liberation Mono" },
    };

    void substituteMissingFaces()
    {
        for (const FaceSubstitute &face : FaceSubstitutes) {
            const QString designed = QString::fromLatin1(face.designed);
            if (QFont::substitutes(designed).isEmpty() && !QFontDatabase::hasFamily(designed))
                QFont::insertSubstitution(designed, QString::fromLatin1(face.installed));
        }
    }

    // How text is rendered when the font configuration is the program's own: Debian's defaults
    // (slight hinting, antialiasing, the default LCD filter), added where nothing else says.
    // The desktop's settings that reach Qt from the X server (Xft resources, XSETTINGS) still
    // come first.
    constexpr char RenderingRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";

    bool readableFontFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray tag = file.read(4);
        return tag == QByteArray("\x00\x01\x00\x00", 4) || tag == "true" || tag == "OTTO";
    }

    // Makes a font configuration that holds nothing but the rendering rules and makes it the
    // process's, when every one of the program's fonts can be read. Qt then adds the fonts to
    // it from the program's resources. The system's configuration, its XML and its caches,
    // are never read.
    bool makeOwnFontConfiguration(const QStringList &fonts)
    {
        if (fonts.isEmpty())
            return false;
        for (const QString &font : fonts) {
            if (!readableFontFile(font))
                return false;
        }
        FcConfig *config = FcConfigCreate();
        if (!config)
            return false;
        // Qt makes the application's font set, when the configuration has none, by adding a file
        // named ":/non-existent", which fontconfig then looks for in the current folder. A set
        // made here first spares that: /dev/null holds no font, so the set stays empty.
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>("/dev/null"));
        if (!FcConfigGetFonts(config, FcSetApplication)
            || !FcConfigParseAndLoadFromMemory(
                config, reinterpret_cast<const FcChar8 *>(RenderingRules), FcFalse)
            || !FcConfigSetCurrent(config)) {
            FcConfigDestroy(config);
            return false;
        }
        // The process holds the configuration now.
        FcConfigDestroy(config);
        return true;
    }

    bool writeAll(int descriptor, const QByteArray &bytes)
    {
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t step =
                ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
            if (step < 0 && errno != EINTR)
                return false;
            written += qMax<ssize_t>(step, 0);
        }
        return true;
    }

    // The name to add a font of the program's by. Qt hands fontconfig the name a font is added
    // by, and fontconfig (from 2.15 on) opens that name to see how the font is wrapped, so a
    // resource path such as ":/fonts/..." would be looked for in the current folder. The font is
    // added instead by the absolute name of an anonymous memory file that holds its bytes,
    // sealed against any change, and open as long as the process lives. Where the system has
    // no such files (or no /proc), the font's own path serves.
    QString absoluteFontName(const QString &font)
    {
        QFile file(font);
        if (!file.open(QIODevice::ReadOnly))
            return font;
        const QByteArray bytes = file.readAll();
        const int memory = ::memfd_create(QFile::encodeName(QFileInfo(font).fileName()).constData(),
            MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (memory < 0)
            return font;
        const QString name = QStringLiteral("/proc/self/fd/%1").arg(memory);
        if (!writeAll(memory, bytes)
            || ::fcntl(
                   memory, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE)
                != 0
            || ::access(QFile::encodeName(name).constData(), R_OK) != 0) {
            ::close(memory);
            return font;
        }
        return name;
    }

    // Adds the program's fonts to Qt's font database. Should one of them fail after all, the
    // system's configuration takes over again, and Qt reads its fonts afresh.
    void addOwnFonts(const QStringList &fonts)
    {
        for (const QString &font : fonts) {
            if (QFontDatabase::addApplicationFont(absoluteFontName(font)) < 0) {
                FcConfig *system = FcInitLoadConfigAndFonts();
                if (system) {
                    FcConfigSetCurrent(system);
                    FcConfigDestroy(system);
                }
                QFontDatabase::removeAllApplicationFonts();
                return;
            }
        }
    }

} // namespace

void setUpFonts(const QStringList &fonts)
{
    // Qt reads its font configuration the first time it needs a font, which is after this.
    static const bool ownFonts = makeOwnFontConfiguration(fonts);
    static const bool added = [&fonts] {
        if (ownFonts)
            addOwnFonts(fonts);
        return true;
    }();
    Q_UNUSED(added);
    substituteMissingFaces();
}

} // namespace formrt
