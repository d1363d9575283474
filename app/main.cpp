// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "app/picture_loading.h"
#include "app/picture_opener.h"
#include "rules/mozaro.h"

#include "runtime/process_environment.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    // Before anything opens a file or a socket.
    formrt::openStandardStreams();
    const formrt::StartedApplication started =
        formrt::openApplication(argc, argv, Mozaro::applicationSettings());
    if (!started.application)
        return started.exitStatus;
    // A picture file named is read and decoded while the window is made.
    const std::optional<QByteArray> &file = started.commandLine->file();
    std::optional<PictureLoading> loading;
    if (file)
        loading.emplace(*file);
    Mozaro form;
    PictureOpener opener(form);
    if (loading)
        opener.startWith(*file, loading->take());
    form.Show();
    return QApplication::exec();
}
