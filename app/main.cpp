// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "rules/mozaro.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const std::unique_ptr<QApplication> app =
        formrt::openApplication(argc, argv, Mozaro::applicationSettings());
    if (!app)
        return 1;
    Mozaro form;
    form.Show();
    return QApplication::exec();
}
