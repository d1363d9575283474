// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PROCESS_ENVIRONMENT_H
#define MOZARO_PROCESS_ENVIRONMENT_H

class QString;

namespace formrt {

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is closed, so that no file
// or socket that the process opens later takes its number and receives what is written to
// stdout or stderr (the X connection, say, which Qt's first warning would then corrupt). Call it
// first in main, before anything opens a file. A process that cannot open /dev/null ends with
// status 1.
void openStandardStreams();

// The scale factors that QT_SCALE_FACTOR may ask for.
inline constexpr double LeastScaleFactor = 0.5;
inline constexpr double GreatestScaleFactor = 8;

// How long the session bus may take to answer a new client before it is left out.
inline constexpr int SessionBusPatienceMs = 500;

// Prepares the process before the application exists, and gives whether it can start at all:
// with fewer than 8 file descriptors free under ulimit -n it cannot, and one line on stderr
// says so. Otherwise it sets the environment that Qt reads at start-up to what a program started
// anywhere can rely on:
// - a LANG or LC_* variable that is not a locale name (a language of two or three letters, a
//   territory, a character set, a modifier; or C or POSIX) is removed, and one line says that it
//   is ignored, before fontconfig would write it to stderr whole;
// - without a session bus address, the user's bus in $XDG_RUNTIME_DIR/bus is named when there is
//   one, and otherwise an address that reaches none, so that libdbus never starts a bus of its
//   own (dbus-launch, found through PATH, and a daemon that outlives the program);
// - a session bus that takes a connection and does not answer within SessionBusPatienceMs is
//   replaced by the address that reaches none, so that Qt never waits on it, and one line on
//   stderr says so;
// - a relative XDG_RUNTIME_DIR, which the base-directory rules say to ignore, is removed, so
//   that Qt makes nothing in the current folder;
// - a QT_SCALE_FACTOR that is not a number from LeastScaleFactor to GreatestScaleFactor is
//   removed, and one line on stderr, headed by the program's name, says that it is ignored.
bool prepareEnvironment(const QString &programName);

} // namespace formrt

#endif
