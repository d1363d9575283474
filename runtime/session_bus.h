// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_SESSION_BUS_H
#define MOZARO_SESSION_BUS_H

#include <QByteArray>
#include <QDeadlineTimer>

namespace formrt {

// What a D-Bus bus address leads to, as a client that connects there first finds it.
enum class BusAnswer {
    // The bus answered: it took the authentication and the greeting (Hello) that every client
    // begins with, or refused them at once.
    Answers,
    // A socket took the connection, and the bus behind it did not answer before the deadline
    // (a process that listens and never reads, a bus daemon that is stopped).
    Silent,
    // No socket took the connection (none there, or refused), so a client fails at once too.
    Unreachable,
    // The address names a transport other than a Unix socket (tcp:, autolaunch:, …), which is
    // left untried.
    Untried,
};

// Tries the bus at a D-Bus address (one or more "unix:path=…" or "unix:abstract=…" entries,
// separated by ';', their values escaped as %XX) as libdbus would, entry by entry until one takes
// the connection, and greets it, all without blocking past the deadline. The connection is closed
// before it returns.
BusAnswer tryBus(const QByteArray &address, QDeadlineTimer deadline);

} // namespace formrt

#endif
