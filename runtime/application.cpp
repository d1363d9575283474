// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/application.h"

#include <QApplication>
#include <QIcon>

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

    void cannotOpen(const QString &reason)
    {
        std::fprintf(stderr, "mozaro: cannot open the window: %s\n", qUtf8Printable(reason));
        std::fflush(stderr);
    }

    // While the application starts, the window system ends the program with a fatal message when
    // no display can be reached. Its warnings on the way there stay quiet, and the first of them,
    // which names the display, becomes the one line before status 1.
    void startupMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        static QString firstWarning;
        if (type != QtFatalMsg) {
            if (firstWarning.isEmpty())
                firstWarning = message.section(QLatin1Char('\n'), 0, 0).trimmed();
            return;
        }
        cannotOpen(firstWarning.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0).trimmed()
                                          : firstWarning);
        std::_Exit(1);
    }

} // namespace

std::unique_ptr<QApplication> openApplication(int &argc, char *argv[])
{
    if (!platformChosen(argc, argv) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        cannotOpen(QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
        return nullptr;
    }
    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return app;
}

} // namespace formrt
