// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

#include "tests/e2e/live_window.h"

#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <cstdio>

// mozaro_screenshot PROGRAM OUTPUT.png [KEY...]: the same window, shown in the display this runs
// in and saved as soon as its first frame is steady, or once the keys (by their X names) have
// been pressed and the window is steady again. MOZARO_SCREENSHOT_SCALE, when set, is the
// program's QT_SCALE_FACTOR (the grab itself stays at one to one).
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mozaro_screenshot PROGRAM OUTPUT.png [KEY...]\n");
        return 2;
    }
    LiveWindow window(args.at(1));
    if (const QString scale = qEnvironmentVariable("MOZARO_SCREENSHOT_SCALE"); !scale.isEmpty())
        window.setProgramVariable(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QString failed = window.start();
    QImage image;
    if (failed.isEmpty())
        failed = window.waitUntilSteady(&image);
    if (failed.isEmpty() && args.size() > 3) {
        failed = window.keys(args.mid(3));
        if (failed.isEmpty())
            failed = window.waitUntilSteady(&image);
    }
    if (failed.isEmpty() && !image.save(args.at(2), "PNG"))
        failed = QStringLiteral("cannot write %1").arg(args.at(2));
    if (failed.isEmpty())
        failed = window.close();
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "mozaro_screenshot: %s\n", qUtf8Printable(failed));
        return 1;
    }
    return 0;
}
