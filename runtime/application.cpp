// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/application.h"

#include "runtime/fonts.h"
#include "runtime/message_line.h"
#include "runtime/process_environment.h"
#include "runtime/twips.h"

#include <QApplication>
#include <QByteArray>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <unistd.h>

namespace formrt {

namespace {

    ApplicationSettings &currentSettings()
    {
        static ApplicationSettings settings;
        return settings;
    }

    void cannotOpen(const QString &reason)
    {
        writeMessageLine(
            currentSettings().name, QStringLiteral("cannot open the window: ") + reason);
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

    // The first line of a message of Qt's, its values shown as a message line shows them.
    QString firstLine(const QString &text)
    {
        return shownText(text.section(QLatin1Char('\n'), 0, 0).trimmed());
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

    // Qt cannot start a thread it needs, such as the one of its session bus, when the process
    // may map no more memory (ulimit -v) or start no more threads: it says so, and then waits for
    // the thread for ever. The program ends with that line and status 1 instead.
    void endOnThreadFailure(const QString &text)
    {
        if (!text.startsWith(QLatin1String("QThread::start: Thread creation error")))
            return;
        writeMessageLine(
            currentSettings().name, QStringLiteral("cannot go on: ") + firstLine(text));
        std::_Exit(1);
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
        endOnThreadFailure(text);
        heldMessages().append({ type, QByteArray(context.file), context.line,
            QByteArray(context.function), QByteArray(context.category), text });
    }

    // A message of Qt's as lines that each stay within a message line once Qt has put the
    // category in front.
    QString shortLines(const char *category, const QString &text)
    {
        const qsizetype room = MessageLineBytes - 1 - (category ? qstrlen(category) + 2 : 0);
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = QString::fromUtf8(messageLine(shownText(line), room));
        return lines.join(QLatin1Char('\n'));
    }

    // Once the application is up, every message of Qt's reaches stderr as Qt writes it, but in
    // lines as short as the program's own.
    void shortMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtFatalMsg)
            endOnThreadFailure(text);
        previousHandler()(type, context, shortLines(context.category, text));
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

    // An allocation that fails throws std::bad_alloc, in the program's code and in Qt's, and
    // nothing catches it: the program ends with one line and status 1 instead of aborting. The
    // line is made before memory can run out.
    void endOnMemoryFailure()
    {
        static const QByteArray line =
            messageLine(currentSettings().name + QLatin1String(": cannot go on: out of memory"),
                MessageLineBytes - 1)
            + '\n';
        static const std::terminate_handler previous = std::set_terminate([] {
            bool outOfMemory = false;
            try {
                if (const std::exception_ptr current = std::current_exception())
                    std::rethrow_exception(current);
            } catch (const std::bad_alloc &) {
                outOfMemory = true;
            } catch (...) {
            }
            if (!outOfMemory)
                previous();
            const ssize_t written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
            Q_UNUSED(written);
            std::_Exit(1);
        });
        Q_UNUSED(previous);
    }

    // Writes a text that was asked for to stdout; gives whether all of it was written.
    bool printOut(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout);
    }

    // Whether the command line or the environment names a platform plugin or a display for Qt
    // to open the window on.
    bool displayNamed(const CommandLine &commandLine)
    {
        return commandLine.choosesPlatform() || commandLine.choosesDisplay()
            || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
            || !qEnvironmentVariableIsEmpty("DISPLAY")
            || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    }

    // Qt's catalogue of its own texts in a language, from where Qt keeps its translations, read
    // when Qt first asks for one of its texts: a context menu, a message box, the name of an
    // action that a screen reader reads. The window's first frame shows none. A missing
    // catalogue leaves Qt's texts in English.
    //
    // Until it is read it says that it is empty, so that installing it tells the application of
    // no change of language; Qt installs an empty catalogue all the same, and asks it for its
    // texts like any other.
    class QtTexts : public QTranslator
    {
    public:
        QtTexts(QLocale::Language language, QObject *parent)
            : QTranslator(parent), m_language(language)
        {
        }

        QString translate(const char *context, const char *sourceText,
            const char *disambiguation = nullptr, int n = -1) const override
        {
            if (!m_read.load(std::memory_order_acquire)) {
                const QMutexLocker locker(&m_reading);
                if (!m_read.load(std::memory_order_relaxed)) {
                    const bool found = m_catalogue.load(QLocale(m_language),
                        QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
                    Q_UNUSED(found);
                    m_read.store(true, std::memory_order_release);
                }
            }
            return m_catalogue.translate(context, sourceText, disambiguation, n);
        }

        bool isEmpty() const override
        {
            return !m_read.load(std::memory_order_acquire) || m_catalogue.isEmpty();
        }

    private:
        const QLocale::Language m_language;
        mutable QMutex m_reading;
        mutable std::atomic<bool> m_read = false;
        mutable QTranslator m_catalogue;
    };

    // Qt's texts in the program's language. English needs no catalogue.
    void translateQtTexts(QLocale::Language language)
    {
        // The application owns the catalogue and deletes it when it ends.
        static QPointer<QTranslator> installed;
        delete installed;
        if (language == QLocale::English)
            return;
        installed = new QtTexts(language, QCoreApplication::instance());
        QCoreApplication::installTranslator(installed);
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

StartedApplication openApplication(int argc, char *argv[], const ApplicationSettings &settings)
{
    currentSettings() = settings;
    StartedApplication started;
    started.commandLine = std::make_unique<CommandLine>(argc, argv);
    CommandLine &commandLine = *started.commandLine;
    switch (commandLine.request()) {
    case CommandLine::Request::Help:
    case CommandLine::Request::Version:
        if (!printOut(commandLine.request() == CommandLine::Request::Help
                    ? settings.usage
                    : settings.name + u' ' + settings.version + u'\n')) {
            writeMessageLine(settings.name,
                QStringLiteral("cannot write to the standard output: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
            started.exitStatus = 1;
        }
        return started;
    case CommandLine::Request::UsageError:
        writeMessageLine(settings.name,
            QStringLiteral("%1; '%2 --help' lists the options")
                .arg(commandLine.error(), settings.name));
        started.exitStatus = 2;
        return started;
    case CommandLine::Request::Run:
        break;
    }
    if (!displayNamed(commandLine)) {
        cannotOpen(QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
        started.exitStatus = 1;
        return started;
    }
    if (!prepareEnvironment(settings.name)) {
        started.exitStatus = 1;
        return started;
    }
    endOnMemoryFailure();
    previousHandler() = qInstallMessageHandler(startupMessage);
    started.application =
        std::make_unique<QApplication>(commandLine.qtArgc(), commandLine.qtArgv());
    qInstallMessageHandler(shortMessage);
    passOnHeldMessages();
    configureApplication(settings);
    return started;
}

void configureApplication(const ApplicationSettings &settings)
{
    currentSettings() = settings;
    QCoreApplication::setApplicationName(settings.name);
    QGuiApplication::setDesktopFileName(settings.desktopFileName);
    QCoreApplication::setApplicationVersion(settings.version);
    translateQtTexts(settings.language);
    useClassicStyle();
    setUpFonts(settings.fonts);
    QApplication::setFont(laidOutFont(settings.font));
}

} // namespace formrt
