// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/e2e/live_window.h"

#include <QByteArrayList>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cctype>
#include <cstring>
#include <optional>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sets environment variables of this process, from which the program's environment is made,
// and puts them back as they were when it goes.
class EnvironmentChange
{
public:
    ~EnvironmentChange()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    void set(const char *name, const QByteArray &value)
    {
        save(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char *name)
    {
        m_saved.emplace_back(QByteArray(name),
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

QString shellWord(const QString &word)
{
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// A shell script in folder that runs a command line, for LiveWindow to start: the program under
// another program, or with arguments. Gives the script's path.
QString script(const QTemporaryDir &folder, const QStringList &command)
{
    QStringList words;
    for (const QString &word : command)
        words.append(shellWord(word));
    const QString path = folder.filePath(QStringLiteral("run.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QStringLiteral("#!/bin/sh\nexec %1\n").arg(words.join(u' ')).toUtf8()) < 0)
        return {};
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

const QString Program = QStringLiteral(MOZARO_EXECUTABLE);

// The window's client area as designed, in pixels at a scale factor of 1.
const QSize ClientSize(613, 424);

// Every file and folder below a folder, hidden ones too.
QStringList everythingIn(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// What a trace of strace -f shows that the program ran, other than itself, the relative paths
// that it opened, looked at or made, each as "call(path)", and the image plugins of Qt's that it
// opened. A path relative to a folder's descriptor is not relative to the current folder, and
// it counts as absolute here.
struct TraceFindings
{
    bool programExecuted = false;
    QStringList executed;
    QStringList relativePaths;
    QStringList imagePlugins;
};

TraceFindings readTrace(const QString &path, const QString &program)
{
    static const QRegularExpression pathFirst(
        QStringLiteral(R"(^\d+\s+(open|creat|stat|lstat|access|mkdir|readlink|chdir|statfs|)"
                       R"(truncate|unlink|rmdir|rename|execve)\("([^"]*)\")"));
    static const QRegularExpression fromCurrentFolder(
        QStringLiteral(R"(^\d+\s+(openat|openat2|newfstatat|fstatat64|statx|mkdirat|faccessat|)"
                       R"(faccessat2|readlinkat|unlinkat|renameat|renameat2|execveat)\()"
                       R"(AT_FDCWD, "([^"]*)\")"));
    TraceFindings findings;
    QFile trace(path);
    if (!trace.open(QIODevice::ReadOnly))
        return findings;
    while (!trace.atEnd()) {
        const QString line = QString::fromUtf8(trace.readLine());
        QRegularExpressionMatch match = pathFirst.match(line);
        if (!match.hasMatch())
            match = fromCurrentFolder.match(line);
        if (!match.hasMatch())
            continue;
        const QString call = match.captured(1);
        const QString file = match.captured(2);
        if (call.startsWith(QLatin1String("execve"))) {
            if (file == program)
                findings.programExecuted = true;
            else
                findings.executed.append(file);
        }
        if (!file.startsWith(u'/'))
            findings.relativePaths.append(QStringLiteral("%1(%2)").arg(call, file));
        if (call.startsWith(QLatin1String("open"))
            && file.contains(QLatin1String("/imageformats/")))
            findings.imagePlugins.append(file);
    }
    return findings;
}

// The lines of text that speak of a word.
QStringList linesAbout(const QString &text, const QString &word)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        if (line.contains(word))
            lines.append(line);
    }
    return lines;
}

// A path as a D-Bus address writes it: letters, digits and "-_/.*" as they are, every other
// byte as %XX.
QString busAddress(const QString &socket)
{
    QString address = QStringLiteral("unix:path=");
    for (const char c : socket.toUtf8()) {
        if (std::isalnum(static_cast<unsigned char>(c)) || QByteArrayView("-_/.*").contains(c))
            address += QLatin1Char(c);
        else
            address += QStringLiteral("%%1")
                           .arg(uint(static_cast<unsigned char>(c)), 2, 16, QLatin1Char('0'))
                           .toUpper();
    }
    return address;
}

// The configuration of a session bus daemon that starts no services, which would outlive the
// test.
constexpr char BusConfiguration[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:tmpdir=/tmp</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// A session bus for the program to find at a socket: a bus daemon of its own, answering or
// stopped with SIGSTOP, or a socket that takes connections and never reads them.
class TestBus
{
public:
    enum Kind { Answering, Stopped, Silent };

    ~TestBus()
    {
        if (m_listener >= 0)
            ::close(m_listener);
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_daemon.processId()), SIGCONT);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(LiveWindow::PatienceMs))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QString start(Kind kind, const QString &socket, const QTemporaryDir &folder)
    {
        m_address = busAddress(socket);
        if (kind == Silent) {
            m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socket);
            if (m_listener < 0 || path.size() >= qsizetype(sizeof address.sun_path))
                return QStringLiteral("cannot make a socket at %1").arg(socket);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            if (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                    != 0
                || ::listen(m_listener, 16) != 0)
                return QStringLiteral("cannot listen at %1").arg(socket);
            return {};
        }
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("dbus-daemon is missing; scripts/setup.sh installs it");
        const QString config = folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(BusConfiguration) < 0)
            return QStringLiteral("cannot write %1").arg(config);
        file.close();
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(daemon,
            { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                QStringLiteral("--print-address"), QStringLiteral("--address=") + m_address });
        // The daemon prints its address once it listens.
        if (!m_daemon.waitForReadyRead(LiveWindow::PatienceMs))
            return QStringLiteral("dbus-daemon did not start at %1").arg(m_address);
        if (kind == Stopped)
            ::kill(pid_t(m_daemon.processId()), SIGSTOP);
        return {};
    }

    // Whether anything connected to the socket that never answers: a connection waits there.
    bool connectedTo() const
    {
        pollfd waiting { m_listener, POLLIN, 0 };
        return ::poll(&waiting, 1, 0) == 1;
    }

    // The processes connected to the bus daemon now.
    QList<qint64> clients() const
    {
        const QString send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
        const auto ask = [&](const QStringList &call) {
            QProcess asked;
            asked.start(send,
                QStringList { QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus") }
                    + call);
            asked.waitForFinished(LiveWindow::PatienceMs);
            return QString::fromUtf8(asked.readAllStandardOutput());
        };
        static const QRegularExpression uniqueName(QStringLiteral("\"(:[0-9.]+)\""));
        static const QRegularExpression number(QStringLiteral("uint32 (\\d+)"));
        QList<qint64> pids;
        for (const QRegularExpressionMatch &name :
            uniqueName.globalMatch(ask({ QStringLiteral("org.freedesktop.DBus.ListNames") }))) {
            const QRegularExpressionMatch pid = number.match(
                ask({ QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                    QStringLiteral("string:") + name.captured(1) }));
            if (pid.hasMatch())
                pids.append(pid.captured(1).toLongLong());
        }
        return pids;
    }

private:
    QString m_address;
    QProcess m_daemon;
    int m_listener = -1;
};

} // namespace

// The built program started as users start programs, on this process's X display: with a
// standard descriptor closed, with a scale factor that makes no sense, with Qt's options, and
// from an empty folder with a fresh home under strace, which judges what it runs, opens and
// makes.
class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closedDescriptor_data();
    void closedDescriptor();
    void scaleFactor_data();
    void scaleFactor();
    void wrongLocale_data();
    void wrongLocale();
    void cLocaleStartsQuietly_data();
    void cLocaleStartsQuietly();
    void qtOptionsReachQt_data();
    void qtOptionsReachQt();
    void sessionBus_data();
    void sessionBus();
    void withoutThreadsOrMemory_data();
    void withoutThreadsOrMemory();
    void nothingOfItsOwn_data();
    void nothingOfItsOwn();
};

void tst_Startup::closedDescriptor_data()
{
    QTest::addColumn<int>("descriptor");
    QTest::newRow("stdin closed") << 0;
    QTest::newRow("stdout closed") << 1;
    QTest::newRow("stderr closed") << 2;
}

// Started with a standard descriptor closed, and without a runtime folder as after su, so that
// Qt warns on stderr while the X connection is open: the window opens, and the descriptor is
// /dev/null, so that nothing but X protocol reaches the X connection. Without a display the
// program still ends with status 1.
void tst_Startup::closedDescriptor()
{
    QFETCH(int, descriptor);
    const auto closeIt = [descriptor] { ::close(descriptor); };
    QProcess withoutDisplay;
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        bare.remove(QString::fromLatin1(name));
    withoutDisplay.setProcessEnvironment(bare);
    withoutDisplay.setChildProcessModifier(closeIt);
    withoutDisplay.start(Program, {});
    QVERIFY(withoutDisplay.waitForFinished(LiveWindow::PatienceMs));
    QCOMPARE(withoutDisplay.exitStatus(), QProcess::NormalExit);
    QCOMPARE(withoutDisplay.exitCode(), 1);

    EnvironmentChange environment;
    environment.unset("XDG_RUNTIME_DIR");
    LiveWindow window(Program);
    window.process().setChildProcessModifier(closeIt);
    const QString started = window.start(QProcess::SeparateChannels);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString link = QFileInfo(
        QStringLiteral("/proc/%1/fd/%2").arg(window.process().processId()).arg(descriptor))
                             .symLinkTarget();
    QCOMPARE(link, QStringLiteral("/dev/null"));
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
}

void tst_Startup::scaleFactor_data()
{
    QTest::addColumn<QByteArray>("factor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("warning");
    QTest::newRow("2 doubles the window") << QByteArray("2") << ClientSize * 2 << QString();
    QTest::newRow("0.5, the least, halves it") << QByteArray("0.5") << QSize(307, 212) << QString();
    QTest::newRow("8, the most, is taken too") << QByteArray("8") << ClientSize * 8 << QString();
    QTest::newRow("an empty value is no value, and nothing is said")
        << QByteArray("") << ClientSize << QString();
    const auto ignored = [](const QString &shown) {
        return QStringLiteral("mozaro: QT_SCALE_FACTOR=%1 is ignored: not a number from 0.5 to 8")
            .arg(shown);
    };
    // A value that holds "%2" is named as given, not with the range's numbers put into it.
    for (const char *factor :
        { "1000", "-1", "0", "garbage", "nan", "inf", "0.49", "8.01", "%2%3" }) {
        QTest::addRow("%s is ignored with a warning", factor)
            << QByteArray(factor) << ClientSize << ignored(QString::fromLatin1(factor));
    }
    QTest::newRow("a value of 100 KB is ignored, named by its first 80 characters") << QByteArray(
        100000, '9') << ClientSize << ignored(QString(80, u'9') + QLatin1String("..."));
}

// A scale factor is a number from 0.5 to 8; any other is ignored with one line on stderr, and
// the window opens as designed.
void tst_Startup::scaleFactor()
{
    QFETCH(QByteArray, factor);
    QFETCH(QSize, size);
    QFETCH(QString, warning);
    EnvironmentChange environment;
    environment.set("QT_SCALE_FACTOR", factor);
    LiveWindow window(Program);
    const QString started = window.start(QProcess::SeparateChannels);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QCOMPARE(window.clientArea().size(), size);
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
    const QString errors = QString::fromUtf8(window.process().readAllStandardError());
    QCOMPARE(linesAbout(errors, QStringLiteral("QT_SCALE_FACTOR")),
        warning.isEmpty() ? QStringList() : QStringList { warning });
}

void tst_Startup::wrongLocale_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("warning");
    const auto ignored = [](const char *variable, const QString &shown) {
        return QStringLiteral("mozaro: %1=%2 is ignored: not a locale name")
            .arg(QLatin1String(variable), shown);
    };
    QTest::newRow("a LANG of 2,000 bytes is named by its first 80 characters")
        << QByteArray("LANG") << QByteArray(2000, 'A')
        << ignored("LANG", QString(80, u'A') + QLatin1String("..."));
    QTest::newRow("an LC_ALL that holds an escape sequence shows no escape") << QByteArray(
        "LC_ALL") << QByteArray("bg\x1b[31mBG") << ignored("LC_ALL", QStringLiteral("bg?[31mBG"));
    QTest::newRow("an LC_CTYPE with a space in it")
        << QByteArray("LC_CTYPE") << QByteArray("bg BG") << ignored("LC_CTYPE", "bg BG");
    for (const char *name :
        { "bg_BG.UTF-8", "ca_ES.UTF-8@valencia", "es_419.UTF-8", "C.UTF-8", "POSIX", "xx_YY" }) {
        QTest::addRow("LANG=%s is a locale name, installed or not", name)
            << QByteArray("LANG") << QByteArray(name) << QString();
    }
}

// A LANG or LC_* that is not a locale name is named in one line of the program's own and left
// out before fontconfig reads it, so that no line of fontconfig's repeats it; the window opens.
void tst_Startup::wrongLocale()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, warning);
    EnvironmentChange environment;
    environment.unset("LC_ALL");
    environment.set(variable.constData(), value);
    LiveWindow window(Program);
    const QString started = window.start(QProcess::SeparateChannels);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
    const QByteArray errors = window.process().readAllStandardError();
    QCOMPARE(linesAbout(QString::fromUtf8(errors), QStringLiteral("Fontconfig")), QStringList());
    QVERIFY2(!errors.contains('\x1b'), errors.constData());
    QCOMPARE(linesAbout(QString::fromUtf8(errors), QString::fromLatin1(variable + '=')),
        warning.isEmpty() ? QStringList() : QStringList { warning });
}

void tst_Startup::cLocaleStartsQuietly_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("no locale set at all") << QByteArray() << QByteArray();
    QTest::newRow("LC_ALL=C") << QByteArray("LC_ALL") << QByteArray("C");
    QTest::newRow("LANG=POSIX") << QByteArray("LANG") << QByteArray("POSIX");
}

// Started in the C locale, as under a bare service or on a fresh system, the program writes
// nothing: Qt, which reads text as UTF-8 and would say so in lines of its own, finds the C
// locale with UTF-8 text.
void tst_Startup::cLocaleStartsQuietly()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    EnvironmentChange environment;
    for (const char *name : { "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES" })
        environment.unset(name);
    if (!variable.isEmpty())
        environment.set(variable.constData(), value);
    // A runtime folder of its own, without which Qt says that it makes one.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    LiveWindow window(Program);
    const QString started = window.start(QProcess::SeparateChannels);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
    QCOMPARE(QString::fromUtf8(window.process().readAllStandardError()), QString());
}

void tst_Startup::qtOptionsReachQt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QPoint>("topLeft");
    const QString display = qEnvironmentVariable("DISPLAY");
    const QStringList onThisDisplay { QStringLiteral("-display"), display };
    const QString designedTitle = QStringLiteral("www.mozaro.example ИТ - drag and drop");
    QTest::newRow("-display names the X display") << onThisDisplay << designedTitle << QPoint();
    QTest::newRow("--display= names the X display")
        << QStringList { QStringLiteral("--display=") + display } << designedTitle << QPoint();
    QTest::newRow("-qwindowtitle titles the window")
        << onThisDisplay
            + QStringList { QStringLiteral("-qwindowtitle"), QStringLiteral("given drag and drop") }
        << QStringLiteral("given drag and drop") << QPoint();
    QTest::newRow("--qwindowgeometry= places the window")
        << onThisDisplay + QStringList { QStringLiteral("--qwindowgeometry=+40+50") }
        << designedTitle << QPoint(40, 50);
    QTest::newRow("-geometry places the window")
        << onThisDisplay + QStringList { QStringLiteral("-geometry"), QStringLiteral("+60+70") }
        << designedTitle << QPoint(60, 70);
}

// Qt's documented options reach Qt and work, also in the forms that Qt does not read itself.
// The program is started without DISPLAY, so that only the option names the display.
void tst_Startup::qtOptionsReachQt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, title);
    QFETCH(QPoint, topLeft);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString run = script(folder,
        QStringList {
            QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("DISPLAY"), Program }
            + arguments);
    QVERIFY(!run.isEmpty());
    LiveWindow window(run);
    const QString started = window.start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QCOMPARE(window.title(), title);
    if (!topLeft.isNull())
        QCOMPARE(window.clientArea().topLeft(), topLeft);
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
}

void tst_Startup::sessionBus_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("runtimeFolder");
    QTest::addColumn<bool>("byAddress");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<bool>("leftOut");
    QTest::addColumn<bool>("reached");
    const QString plain = QStringLiteral("runtime");
    const QString odd = QStringLiteral("run time, ~1");
    QTest::newRow("a socket that never answers, named by the address")
        << int(TestBus::Silent) << plain << true << false << true << true;
    QTest::newRow("a socket that never answers, as the user bus")
        << int(TestBus::Silent) << plain << false << false << true << true;
    QTest::newRow("a bus daemon stopped with SIGSTOP, named by the address")
        << int(TestBus::Stopped) << plain << true << false << true << false;
    QTest::newRow("a bus daemon stopped with SIGSTOP, as the user bus in a folder named oddly")
        << int(TestBus::Stopped) << odd << false << false << true << false;
    QTest::newRow("a bus daemon that answers, as the user bus in a folder named oddly")
        << int(TestBus::Answering) << odd << false << false << false << true;
    QTest::newRow("a bus daemon that answers, named by the address")
        << int(TestBus::Answering) << plain << true << false << false << true;
    QTest::newRow("another user's socket as the user bus is never connected to")
        << int(TestBus::Silent) << plain << false << true << false << false;
}

// Whatever the session bus does, the window shows before a deadline of 2 s: a bus that takes
// the connection and never answers (a socket nobody reads, a bus daemon that is stopped) is left
// out of the run with one line on stderr, and a bus that answers is reached, also as the user
// bus of a runtime folder whose name holds a space, a comma and a tilde. A socket of another
// user's in the runtime folder is never connected to.
void tst_Startup::sessionBus()
{
    QFETCH(int, kind);
    QFETCH(QString, runtimeFolder);
    QFETCH(bool, byAddress);
    QFETCH(bool, otherUser);
    QFETCH(bool, leftOut);
    QFETCH(bool, reached);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString runtime = folder.filePath(runtimeFolder);
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(
        runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString socket = runtime + QStringLiteral("/bus");
    TestBus bus;
    const QString busStarted = bus.start(TestBus::Kind(kind), socket, folder);
    QVERIFY2(busStarted.isEmpty(), qPrintable(busStarted));
    if (otherUser) {
        if (::getuid() != 0)
            QSKIP("only root can give a socket to another user");
        QCOMPARE(::chown(QFile::encodeName(socket).constData(), 65534, 65534), 0);
    }
    EnvironmentChange environment;
    environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    if (byAddress)
        environment.set("DBUS_SESSION_BUS_ADDRESS", busAddress(socket).toUtf8());
    else
        environment.unset("DBUS_SESSION_BUS_ADDRESS");

    LiveWindow window(Program);
    QElapsedTimer sinceStart;
    sinceStart.start();
    const QString started = window.start(QProcess::SeparateChannels);
    const qint64 shownAfter = sinceStart.elapsed();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QVERIFY2(shownAfter < 2000, qPrintable(QStringLiteral("shown after %1 ms").arg(shownAfter)));
    if (kind == TestBus::Answering)
        QCOMPARE(bus.clients().contains(window.process().processId()), reached);
    else if (kind == TestBus::Silent)
        QCOMPARE(bus.connectedTo(), reached);
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));

    const QString errors = QString::fromUtf8(window.process().readAllStandardError());
    const QString address = busAddress(socket);
    const QString shown = address.size() > 80 ? address.left(80) + QLatin1String("...") : address;
    QCOMPARE(linesAbout(errors, QStringLiteral("session bus")),
        leftOut ? QStringList { QStringLiteral("mozaro: the session bus %1 did not answer within "
                                               "500 ms; this run goes without it, and so without "
                                               "a screen reader")
                                    .arg(shown) }
                : QStringList());
}

void tst_Startup::withoutThreadsOrMemory_data()
{
    QTest::addColumn<int>("resource");
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<QString>("line");
    // Each thread takes a stack of the size that the stack limit gives, so with the largest of
    // limits no thread can be made at all.
    QTest::newRow("no thread can be made (ulimit -s of 1 TiB)")
        << int(RLIMIT_STACK) << (quint64(1) << 40)
        << QStringLiteral("mozaro: cannot go on: QThread::start: Thread creation error");
    // Here Qt fails to make the thread of its session bus, on Debian 12 and 13 alike (measured
    // from 85,000 to 97,000 KiB on 13, where 100,000 KiB are enough to play); where the
    // libraries are larger, the allocation that fails comes elsewhere, but the program still
    // ends with one line.
    QTest::newRow("an address space of 90,000 KiB (ulimit -v 90000)")
        << int(RLIMIT_AS) << quint64(90000) * 1024 << QStringLiteral("mozaro: cannot ");
}

// Without the threads or the memory that it needs, the program ends with one line and status 1,
// and never waits for ever for a thread that was not made.
void tst_Startup::withoutThreadsOrMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's own memory and threads do not fit under these limits");
#endif
    QFETCH(int, resource);
    QFETCH(quint64, limit);
    QFETCH(QString, line);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    EnvironmentChange environment;
    environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QProcess game;
    game.setChildProcessModifier([resource, limit] {
        const rlimit wanted { rlim_t(limit), rlim_t(limit) };
        ::setrlimit(__rlimit_resource(resource), &wanted);
    });
    game.start(Program, {});
    const bool ended = game.waitForFinished(LiveWindow::PatienceMs);
    if (!ended) {
        game.kill();
        game.waitForFinished();
    }
    QVERIFY2(ended, "the program did not end");
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    const QString errors = QString::fromUtf8(game.readAllStandardError());
    QCOMPARE(errors.count(u'\n'), 1);
    QVERIFY2(errors.startsWith(line), qPrintable(errors));
}

void tst_Startup::nothingOfItsOwn_data()
{
    QTest::addColumn<QString>("runtimeFolder");
    QTest::addColumn<QString>("busAddress");
    QTest::newRow("without a runtime folder, as after su") << QString() << QString();
    QTest::newRow("with a relative runtime folder") << QStringLiteral("relative") << QString();
    QTest::newRow("with an empty session bus address and no user bus")
        << QString() << QStringLiteral("");
}

// Run from an empty folder with a fresh home, as a user of a bare X session without a session
// bus (no address, or an empty one, and no user bus): the program starts no other program (no
// dbus-launch or dbus-daemon), opens, looks at and makes nothing by a relative path, and leaves
// nothing in its home or the current folder; its own picture needs no image plugin of Qt's. The
// program's environment holds nothing but what the row gives.
void tst_Startup::nothingOfItsOwn()
{
    QFETCH(QString, runtimeFolder);
    QFETCH(QString, busAddress);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace is missing; scripts/setup.sh installs it");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString current = folder.filePath(QStringLiteral("current"));
    const QString home = folder.filePath(QStringLiteral("home"));
    const QString trace = folder.filePath(QStringLiteral("trace"));
    QVERIFY(QDir().mkpath(current));
    QVERIFY(QDir().mkpath(home));

    QStringList environment { QStringLiteral("HOME=") + home, QStringLiteral("PATH=/usr/bin:/bin"),
        QStringLiteral("LC_ALL=C.UTF-8"),
        QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY") };
    if (qEnvironmentVariableIsSet("XAUTHORITY"))
        environment.append(QStringLiteral("XAUTHORITY=") + qEnvironmentVariable("XAUTHORITY"));
    if (!runtimeFolder.isEmpty())
        environment.append(QStringLiteral("XDG_RUNTIME_DIR=") + runtimeFolder);
    if (!busAddress.isNull())
        environment.append(QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + busAddress);
    // A sanitizer build: its leak check runs the program under ptrace, which strace has taken.
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        environment.append(QStringLiteral("ASAN_OPTIONS=%1:detect_leaks=0")
                               .arg(qEnvironmentVariable("ASAN_OPTIONS")));
    for (const char *name : { "LSAN_OPTIONS", "UBSAN_OPTIONS" }) {
        if (qEnvironmentVariableIsSet(name))
            environment.append(QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name));
    }
    const QString run = script(folder,
        QStringList { QStringLiteral("env"), QStringLiteral("-C"), current, QStringLiteral("-i") }
            + environment
            + QStringList { strace, QStringLiteral("-f"), QStringLiteral("-o"), trace, Program });
    QVERIFY(!run.isEmpty());

    LiveWindow window(run);
    const QString started = window.start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString closed = window.close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));

    const TraceFindings findings = readTrace(trace, Program);
    QVERIFY2(findings.programExecuted, "the trace does not show the program started");
    QCOMPARE(findings.executed.join(QLatin1String(", ")), QString());
    QCOMPARE(findings.relativePaths.join(QLatin1String(", ")), QString());
    QCOMPARE(findings.imagePlugins.join(QLatin1String(", ")), QString());
    QCOMPARE(everythingIn(home).join(QLatin1String(", ")), QString());
    QCOMPARE(everythingIn(current).join(QLatin1String(", ")), QString());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
