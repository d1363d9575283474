// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/session_bus.h"

#include <QByteArrayList>
#include <QtEndian>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace formrt {

namespace {

    // A socket descriptor, closed when it goes.
    class Socket
    {
    public:
        explicit Socket(int descriptor) : m_descriptor(descriptor) { }
        ~Socket()
        {
            if (m_descriptor >= 0)
                ::close(m_descriptor);
        }
        Socket(const Socket &) = delete;
        Socket &operator=(const Socket &) = delete;
        int descriptor() const { return m_descriptor; }

    private:
        int m_descriptor;
    };

    // Waits until the socket is ready for what events asks; false when the deadline passes first.
    bool waitFor(const Socket &socket, short events, QDeadlineTimer deadline)
    {
        for (;;) {
            pollfd ready { socket.descriptor(), events, 0 };
            const qint64 remaining = deadline.remainingTime();
            if (remaining == 0)
                return false;
            const int polled = ::poll(&ready, 1, int(qMin<qint64>(remaining, 1000)));
            if (polled > 0)
                return true;
            if (polled < 0 && errno != EINTR)
                return false;
        }
    }

    bool sendAll(const Socket &socket, const QByteArray &bytes, QDeadlineTimer deadline)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t step = ::send(socket.descriptor(), bytes.constData() + sent,
                size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (step > 0)
                sent += step;
            else if (step < 0 && errno != EINTR
                && (errno != EAGAIN || !waitFor(socket, POLLOUT, deadline)))
                return false;
        }
        return true;
    }

    // More than any line of the authentication takes: a bus that sends this much has answered.
    constexpr qsizetype AnswerBytes = 4096;

    // Receives what the bus sends until the bytes received end with end (or with anything, when
    // end is empty): the bus answers then, and is silent when the deadline passes first. A bus
    // that closes the connection fails its client at once.
    BusAnswer receive(
        const Socket &socket, QByteArray *received, QByteArrayView end, QDeadlineTimer deadline)
    {
        for (;;) {
            if ((!received->isEmpty() && received->endsWith(end)) || received->size() > AnswerBytes)
                return BusAnswer::Answers;
            if (!waitFor(socket, POLLIN, deadline))
                return BusAnswer::Silent;
            char buffer[256];
            const ssize_t step = ::recv(socket.descriptor(), buffer, sizeof buffer, 0);
            if (step > 0)
                received->append(buffer, step);
            else if (step == 0 || (errno != EINTR && errno != EAGAIN))
                return BusAnswer::Unreachable;
        }
    }

    // The greeting that every client sends once it is authenticated: the method call Hello of
    // the bus itself, as D-Bus writes a message (little-endian, no body).
    QByteArray helloMessage()
    {
        QByteArray fields;
        const auto field = [&fields](char code, char type, QByteArrayView value) {
            while (fields.size() % 8 != 0)
                fields.append('\0');
            fields.append(code).append('\1').append(type).append('\0');
            const quint32 length = qToLittleEndian(quint32(value.size()));
            fields.append(reinterpret_cast<const char *>(&length), sizeof length);
            fields.append(value).append('\0');
        };
        field(1, 'o', "/org/freedesktop/DBus");
        field(6, 's', "org.freedesktop.DBus");
        field(2, 's', "org.freedesktop.DBus");
        field(3, 's', "Hello");
        const quint32 bodyLength = 0;
        const quint32 serial = qToLittleEndian(quint32(1));
        const quint32 fieldsLength = qToLittleEndian(quint32(fields.size()));
        QByteArray message("l\1\0\1", 4);
        message.append(reinterpret_cast<const char *>(&bodyLength), sizeof bodyLength);
        message.append(reinterpret_cast<const char *>(&serial), sizeof serial);
        message.append(reinterpret_cast<const char *>(&fieldsLength), sizeof fieldsLength);
        message.append(QByteArray(4, '\0')).append(fields);
        while (message.size() % 8 != 0)
            message.append('\0');
        return message;
    }

    // Authenticates as this user (EXTERNAL: the bus compares the user named with the socket's
    // credentials, the effective user) and greets the bus.
    BusAnswer greet(const Socket &socket, QDeadlineTimer deadline)
    {
        const QByteArray auth =
            QByteArray("\0AUTH EXTERNAL ", 15) + QByteArray::number(::geteuid()).toHex() + "\r\n";
        QByteArray reply;
        if (!sendAll(socket, auth, deadline))
            return BusAnswer::Unreachable;
        if (const BusAnswer answer = receive(socket, &reply, "\r\n", deadline);
            answer != BusAnswer::Answers)
            return answer;
        // A bus that refuses this way of authenticating has answered; the client tries others.
        if (!reply.startsWith("OK "))
            return BusAnswer::Answers;
        if (!sendAll(socket, "BEGIN\r\n" + helloMessage(), deadline))
            return BusAnswer::Unreachable;
        reply.clear();
        return receive(socket, &reply, {}, deadline);
    }

    // Connects to one entry of an address and greets the bus there.
    BusAnswer tryEntry(const QByteArray &entry, QDeadlineTimer deadline)
    {
        if (!entry.startsWith("unix:"))
            return BusAnswer::Untried;
        sockaddr_un socketAddress {};
        socketAddress.sun_family = AF_UNIX;
        QByteArray path;
        bool abstract = false;
        // A value stands for its bytes with each %XX escape read.
        for (const QByteArray &pair : entry.mid(5).split(',')) {
            if (pair.startsWith("path=")) {
                path = QByteArray::fromPercentEncoding(pair.mid(5));
            } else if (pair.startsWith("abstract=")) {
                path = QByteArray::fromPercentEncoding(pair.mid(9));
                abstract = true;
            }
        }
        const qsizetype room = qsizetype(sizeof socketAddress.sun_path) - 1;
        if (path.isEmpty() || path.size() > room)
            return BusAnswer::Untried;
        std::memcpy(socketAddress.sun_path + (abstract ? 1 : 0), path.constData(), path.size());
        const auto length =
            socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));

        const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (socket.descriptor() < 0)
            return BusAnswer::Unreachable;
        // A Unix socket connects at once or not at all; a listener whose queue of connections is
        // full, as when it reads none, takes no more.
        if (::connect(
                socket.descriptor(), reinterpret_cast<const sockaddr *>(&socketAddress), length)
            != 0)
            return errno == EAGAIN ? BusAnswer::Silent : BusAnswer::Unreachable;
        return greet(socket, deadline);
    }

} // namespace

BusAnswer tryBus(const QByteArray &address, QDeadlineTimer deadline)
{
    for (const QByteArray &entry : address.split(';')) {
        if (entry.isEmpty())
            continue;
        const BusAnswer answer = tryEntry(entry, deadline);
        if (answer != BusAnswer::Unreachable)
            return answer;
    }
    return BusAnswer::Unreachable;
}

} // namespace formrt
