// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "rules/mozaro.h"

#include "runtime/process_environment.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before anything opens a file or a socket.
    formrt::openStandardStreams();
    const formrt::StartedApplication started =
        formrt::openApplication(argc, argv, Mozaro::applicationSettings());
    if (!started.application)
        return started.exitStatus;
    Mozaro form;
    form.Show();
    return QApplication::exec();
}
