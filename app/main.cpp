// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "rules/mozaro.h"
#include "runtime/application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const std::unique_ptr<QApplication> app = formrt::openApplication(argc, argv);
    if (!app)
        return 1;
    // Lets the desktop match the window with its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.mozaro.Mozaro"));
    Mozaro form;
    form.Show();
    return QApplication::exec();
}
