// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/application.h"

#include "runtime/twips.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QList>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fontconfig/fontconfig.h>

namespace formrt {

namespace {

    bool platformChosen(int argc, char *argv[])
    {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            return true;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
                return true;
        }
        return false;
    }

    ApplicationSettings &currentSettings()
    {
        static ApplicationSettings settings;
        return settings;
    }

    void cannotOpen(const QString &reason)
    {
        std::fprintf(stderr, "%s: cannot open the window: %s\n",
            qUtf8Printable(currentSettings().name), qUtf8Printable(reason));
        std::fflush(stderr);
    }

    // A message of Qt's start-up, kept with copies of its context until it is passed on.
    struct HeldMessage
    {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    QList<HeldMessage> &heldMessages()
    {
        static QList<HeldMessage> messages;
        return messages;
    }

    QtMessageHandler &previousHandler()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    QString firstLine(const QString &text)
    {
        return text.section(QLatin1Char('\n'), 0, 0).trimmed();
    }

    // Why no window could be opened: what the platform plugins said about the display, before
    // anything else Qt said on the way (a locale warning, say), before the fatal message itself.
    QString displayReason(const QString &fatal)
    {
        const QList<HeldMessage> &messages = heldMessages();
        for (const QLatin1String prefix :
            { QLatin1String("qt.qpa.xcb"), QLatin1String("qt.qpa.wayland") }) {
            for (const HeldMessage &message : messages) {
                if (message.category.startsWith(prefix.data()))
                    return firstLine(message.text);
            }
        }
        for (const HeldMessage &message : messages) {
            if (message.category.startsWith("qt.qpa."))
                return firstLine(message.text);
        }
        return firstLine(fatal);
    }

    // While the application starts, the window system ends the program with a fatal message when
    // no display can be reached. The messages before it are held: on a start that fails, the one
    // about the display becomes the one line before status 1; on a start that succeeds, they are
    // all passed on as they came.
    void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtFatalMsg) {
            cannotOpen(displayReason(text));
            std::_Exit(1);
        }
        heldMessages().append({ type, QByteArray(context.file), context.line,
            QByteArray(context.function), QByteArray(context.category), text });
    }

    void passOnHeldMessages()
    {
        const QList<HeldMessage> messages = std::move(heldMessages());
        heldMessages().clear();
        for (const HeldMessage &message : messages) {
            const QMessageLogContext context(message.file.isNull() ? nullptr : message.file.data(),
                message.line, message.function.isNull() ? nullptr : message.function.data(),
                message.category.isNull() ? nullptr : message.category.data());
            qt_message_output(message.type, context, message.text);
        }
    }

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
        if (!FcConfigParseAndLoadFromMemory(
                config, reinterpret_cast<const FcChar8 *>(RenderingRules), FcFalse)
            || !FcConfigSetCurrent(config)) {
            FcConfigDestroy(config);
            return false;
        }
        // The process holds the configuration now.
        FcConfigDestroy(config);
        return true;
    }

    // Adds the program's fonts to Qt's font database. Should one of them fail after all, the
    // system's configuration takes over again, and Qt reads its fonts afresh.
    void addOwnFonts(const QStringList &fonts)
    {
        for (const QString &font : fonts) {
            if (QFontDatabase::addApplicationFont(font) < 0) {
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

    // Qt's catalogue of its own texts in the program's language, from where Qt keeps its
    // translations. English needs none; a missing catalogue leaves Qt's texts in English.
    void translateQtTexts(QLocale::Language language)
    {
        // The application owns the catalogue and deletes it when it ends.
        static QPointer<QTranslator> installed;
        delete installed;
        if (language == QLocale::English)
            return;
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            installed = translator;
        } else {
            delete translator;
        }
    }

    void useClassicStyle()
    {
        if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive)
            != 0) {
            if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
                QApplication::setStyle(style);
        }
    }

} // namespace

const ApplicationSettings &applicationSettings()
{
    return currentSettings();
}

std::unique_ptr<QApplication> openApplication(
    int &argc, char *argv[], const ApplicationSettings &settings)
{
    currentSettings() = settings;
    if (!platformChosen(argc, argv) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        cannotOpen(QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
        return nullptr;
    }
    previousHandler() = qInstallMessageHandler(startupMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler());
    passOnHeldMessages();
    configureApplication(settings);
    return app;
}

void configureApplication(const ApplicationSettings &settings)
{
    currentSettings() = settings;
    QCoreApplication::setApplicationName(settings.name);
    QGuiApplication::setDesktopFileName(settings.desktopFileName);
    QCoreApplication::setApplicationVersion(settings.version);
    translateQtTexts(settings.language);
    useClassicStyle();
    // Qt reads its font configuration the first time it needs a font, which is after this.
    static const bool ownFonts = makeOwnFontConfiguration(settings.fonts);
    static const bool added = [] {
        if (ownFonts)
            addOwnFonts(applicationSettings().fonts);
        return true;
    }();
    Q_UNUSED(added);
    substituteMissingFaces();
    QApplication::setFont(laidOutFont(settings.font));
}

} // namespace formrt
