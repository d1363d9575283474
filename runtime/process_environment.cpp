// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/process_environment.h"

#include "runtime/message_line.h"
#include "runtime/session_bus.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace formrt {

namespace {

    // The user's own bus socket in an absolute runtime folder, as libdbus would take it: a
    // socket that belongs to this user.
    QByteArray userBus()
    {
        const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
        if (!folder.startsWith('/'))
            return {};
        const QByteArray socket = folder + "/bus";
        struct stat status = {};
        if (::stat(socket.constData(), &status) != 0 || !S_ISSOCK(status.st_mode)
            || status.st_uid != ::getuid())
            return {};
        return socket;
    }

    // A D-Bus address names a path with the bytes that need no escaping (letters, digits and
    // "-_/.*") as they are and every other byte as %XX; libdbus refuses an address with a '~'
    // left raw.
    QByteArray escapedAddressValue(const QByteArray &value)
    {
        return value.toPercentEncoding("/.*", "~", '%');
    }

    // libdbus runs "dbus-launch --autolaunch" when no address is set and the user has no bus of
    // their own; any other address keeps it from doing so, and "disabled:" is an address of no
    // transport at all, which reaches nothing.
    void keepToTheSessionBus()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return;
        const QByteArray bus = userBus();
        qputenv("DBUS_SESSION_BUS_ADDRESS",
            bus.isEmpty() ? QByteArray("disabled:") : "unix:path=" + escapedAddressValue(bus));
    }

    // Qt asks the session bus, while the window is built, whether a screen reader listens, and
    // waits for the answer as long as the bus takes. A bus that does not answer in time is left
    // out of this run, as if there were none.
    void leaveOutSilentBus(const QString &programName)
    {
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (tryBus(address, QDeadlineTimer(SessionBusPatienceMs)) != BusAnswer::Silent)
            return;
        writeMessageLine(programName,
            QStringLiteral("the session bus %1 did not answer within %2 ms; this run goes "
                           "without it, and so without a screen reader")
                .arg(shownValue(QString::fromLocal8Bit(address)),
                    QString::number(SessionBusPatienceMs)));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    void ignoreRelativeRuntimeFolder()
    {
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
            && !qgetenv("XDG_RUNTIME_DIR").startsWith('/'))
            qunsetenv("XDG_RUNTIME_DIR");
    }

    // Qt reads QT_SCALE_FACTOR as QString::toDouble() does.
    void checkScaleFactor(const QString &programName)
    {
        if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
            return;
        const QString value = qEnvironmentVariable("QT_SCALE_FACTOR");
        bool number = false;
        const double factor = value.toDouble(&number);
        if (number && std::isfinite(factor) && factor >= LeastScaleFactor
            && factor <= GreatestScaleFactor)
            return;
        writeMessageLine(programName,
            QStringLiteral("QT_SCALE_FACTOR=%1 is ignored: not a number from %2 to %3")
                .arg(shownValue(value), QString::number(LeastScaleFactor),
                    QString::number(GreatestScaleFactor)));
        qunsetenv("QT_SCALE_FACTOR");
    }

    // A locale name as the C library and fontconfig read one: a language of two or three
    // letters, a territory of two or three letters or digits, a character set and a modifier
    // (ca_ES.UTF-8@valencia), or the C locale by its names. Read by hand: this runs at every
    // start, where a regular expression would cost more than the rest of the checks together.
    bool isLocaleName(QByteArrayView value)
    {
        qsizetype at = 0;
        // Takes the run of characters from at that accept takes, one more than most at most, so
        // that a run too long shows; gives whether its length is from least to most.
        const auto run = [&](auto accept, qsizetype least, qsizetype most) {
            const qsizetype from = at;
            while (at < value.size() && at - from <= most && accept(value[at]))
                ++at;
            return at - from >= least && at - from <= most;
        };
        // A part that begins with a mark: missing, or well formed.
        const auto part = [&](char mark, auto accept, qsizetype least, qsizetype most) {
            if (at == value.size() || value[at] != mark)
                return true;
            ++at;
            return run(accept, least, most);
        };
        const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        const auto alphanumeric = [&](char c) { return letter(c) || (c >= '0' && c <= '9'); };
        const auto word = [&](char c) { return alphanumeric(c) || c == '_' || c == '-'; };
        // The language, or the C locale's name.
        run(letter, 0, 5);
        const QByteArrayView base = value.first(at);
        const bool language = base.size() >= 2 && base.size() <= 3;
        if (base != "C" && base != "POSIX" && !(language && part('_', alphanumeric, 2, 3)))
            return false;
        return part('.', word, 1, 32) && part('@', word, 1, 32) && at == value.size();
    }

    // fontconfig reads LANG and LC_* and writes a value it cannot read to stderr in full, control
    // characters and all; the C library falls back to the C locale for it. Such a value is left
    // out before either reads it, with one line.
    void ignoreWrongLocales(const QString &programName)
    {
        QByteArrayList wrong;
        for (char **variable = environ; *variable; ++variable) {
            const QByteArray entry(*variable);
            const qsizetype assign = entry.indexOf('=');
            const QByteArray name = entry.first(qMax<qsizetype>(assign, 0));
            const QByteArray value = entry.mid(assign + 1);
            if ((name == "LANG" || name.startsWith("LC_")) && !value.isEmpty()
                && !isLocaleName(value))
                wrong.append(name);
        }
        for (const QByteArray &name : std::as_const(wrong)) {
            writeMessageLine(programName,
                QStringLiteral("%1=%2 is ignored: not a locale name")
                    .arg(QString::fromLatin1(name),
                        shownValue(qEnvironmentVariable(name.constData()))));
            qunsetenv(name.constData());
        }
    }

    // Whether a locale variable's value is the C locale, by either of its names, with no
    // character set.
    bool isPlainCLocale(QByteArrayView value)
    {
        return value == "C" || value == "POSIX";
    }

    // Qt reads text as UTF-8 whatever the locale, and from Qt 6.8 on says so in four lines when
    // the locale's character set is not UTF-8, switching to C.UTF-8 itself. A start in the C
    // locale (no locale set at all, as under a bare service or a fresh system) makes the same
    // switch here, before Qt starts, without a word: the C locale with UTF-8 text, which the C
    // library of every Debian carries.
    void readTextAsUtf8InTheCLocale()
    {
        const QByteArray all = qgetenv("LC_ALL");
        const QByteArray characters = !all.isEmpty()  ? all
            : qEnvironmentVariableIsEmpty("LC_CTYPE") ? qgetenv("LANG")
                                                      : qgetenv("LC_CTYPE");
        if (!characters.isEmpty() && !isPlainCLocale(characters))
            return;
        const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (utf8 == locale_t(nullptr))
            return;
        ::freelocale(utf8);
        qputenv(all.isEmpty() ? "LC_CTYPE" : "LC_ALL", "C.UTF-8");
    }

    // Qt, GLib and the window system open files, pipes and sockets as the application starts,
    // and some of them end the program (GLib with SIGTRAP) or name another reason when they
    // cannot. A start on X keeps five descriptors open at most, seven with the session bus and a
    // screen reader's bus; one more is to spare.
    constexpr int NeededDescriptors = 8;

    bool enoughDescriptors(const QString &programName)
    {
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= rlim_t(1024))
            return true;
        int free = 0;
        for (int descriptor = 0; descriptor < int(limit.rlim_cur); ++descriptor) {
            if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
                ++free;
        }
        if (free >= NeededDescriptors)
            return true;
        writeMessageLine(programName,
            QStringLiteral("cannot start: %1 of the %2 file descriptors that ulimit -n allows are "
                           "free, and %3 are needed")
                .arg(QString::number(free), QString::number(limit.rlim_cur),
                    QString::number(NeededDescriptors)));
        return false;
    }

} // namespace

void openStandardStreams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest closed number is the one that open() gives.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0)
            std::_Exit(1);
        if (opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

bool prepareEnvironment(const QString &programName)
{
    if (!enoughDescriptors(programName))
        return false;
    ignoreWrongLocales(programName);
    readTextAsUtf8InTheCLocale();
    ignoreRelativeRuntimeFolder();
    keepToTheSessionBus();
    leaveOutSilentBus(programName);
    checkScaleFactor(programName);
    return true;
}

} // namespace formrt
