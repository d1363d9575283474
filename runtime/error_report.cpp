// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/error_report.h"

#include "runtime/application.h"
#include "runtime/message_line.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace formrt {

namespace {

    void reportToUser(const QString &handler, const QString &message)
    {
        const ApplicationSettings &settings = applicationSettings();
        // The line goes out before the box opens, since the box blocks in an event loop of its own
        // until it is closed. Both values go into one arg call, so a "%2" inside the handler's
        // name stays as it is.
        writeMessageLine(settings.name,
            QStringLiteral("runtime error in %1: %2").arg(handler, shownText(message)));
        QMessageBox::critical(QApplication::activeWindow(), settings.displayName,
            QStringLiteral("Runtime error in %1:\n%2").arg(handler, message));
    }

    // Returned by reference, so that setErrorReporter can replace it in place; made on the first
    // call, with the default in it.
    ErrorReporter &currentReporter()
    {
        static ErrorReporter reporter = reportToUser;
        return reporter;
    }

} // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    ErrorReporter previous = std::move(currentReporter());
    // An empty reporter brings the default back, so reportError always has something to call.
    currentReporter() = reporter ? std::move(reporter) : ErrorReporter(reportToUser);
    return previous;
}

void reportError(const QString &handler, const QString &message)
{
    currentReporter()(handler, message);
}

void reportProblem(QWidget *window, const QString &line, const QString &message)
{
    const ApplicationSettings &settings = applicationSettings();
    writeMessageLine(settings.name, line);
    QMessageBox::warning(window, settings.displayName, message);
    // The keyboard goes back to the window, also where no window manager gives it back.
    if (window)
        window->activateWindow();
}

} // namespace formrt
