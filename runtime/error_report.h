// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_ERROR_REPORT_H
#define MOZARO_ERROR_REPORT_H

#include <QString>

#include <functional>

class QWidget;

namespace formrt {

// Receives every error that ends an event handler, with the handler's name.
using ErrorReporter = std::function<void(const QString &handler, const QString &message)>;

// Replaces how untrapped errors are reported and returns the previous reporter. The default
// writes one line to stderr and shows a message box, both headed by the names the application
// was given.
ErrorReporter setErrorReporter(ErrorReporter reporter);

// Reports an error that ended the named handler.
void reportError(const QString &handler, const QString &message);

// Tells the user of something the program could not do, which ends nothing: line on stderr,
// after the program's name (its values shown already, see message_line.h), and message in a
// warning box headed by the program's display name, over the given window.
void reportProblem(QWidget *window, const QString &line, const QString &message);

} // namespace formrt

#endif
