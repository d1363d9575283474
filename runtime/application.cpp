// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/application.h"

#include "runtime/twips.h"

#include <QApplication>
#include <QByteArray>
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
        static const bool done = [] {
            for (const FaceSubstitute &face : FaceSubstitutes) {
                if (!QFontDatabase::hasFamily(QString::fromLatin1(face.designed))) {
                    QFont::insertSubstitution(
                        QString::fromLatin1(face.designed), QString::fromLatin1(face.installed));
                }
            }
            return true;
        }();
        Q_UNUSED(done);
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
    substituteMissingFaces();
    QApplication::setFont(laidOutFont(settings.font));
}

} // namespace formrt
