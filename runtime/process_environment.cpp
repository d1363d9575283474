// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/process_environment.h"

#include "runtime/message_line.h"
#include "runtime/session_bus.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <fcntl.h>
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

void prepareEnvironment(const QString &programName)
{
    ignoreRelativeRuntimeFolder();
    keepToTheSessionBus();
    leaveOutSilentBus(programName);
    checkScaleFactor(programName);
}

} // namespace formrt
