// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_APPLICATION_H
#define MOZARO_APPLICATION_H

#include "runtime/command_line.h"

#include <QFont>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

class QApplication;

namespace formrt {

// What a program tells the runtime about itself before its forms are made: the names it goes by
// and the settings that hold for the whole process.
struct ApplicationSettings
{
    // The program's name in the lines it writes to stderr ("mozaro: ...").
    QString name;
    // The name shown to the player, as in the title of an error report. (It is not Qt's
    // application display name, which the window system would add to every window's title.)
    QString displayName;
    // The desktop entry that the window system matches the program's windows with.
    QString desktopFileName;
    QString version;
    // The language of the program's own texts; Qt's texts (context menus, message box buttons)
    // are shown in it too, whatever the user's locale, when Qt's catalogue for it is installed.
    QLocale::Language language = QLocale::English;
    // The font of the program's forms, in points; Qt's own windows (tooltips, menus, message
    // boxes) show in it too.
    QFont font;
    // Font files that the program carries (resource paths). When each of them can be read, the
    // application's text uses these fonts alone, laid out the same on every machine, and Qt's
    // font configuration is made from them instead of read from the system's; otherwise the
    // system's fonts serve, with the faces forms are commonly designed with replaced by
    // installed faces of the same metrics.
    QStringList fonts;
    // What --help prints: how to start the program and its options, in the program's language.
    QString usage;
};

// The application a program runs in, with the command line that Qt keeps reading while the
// application lives; or, when the program is to end at once, its exit status.
struct StartedApplication
{
    std::unique_ptr<CommandLine> commandLine;
    std::unique_ptr<QApplication> application;
    // Without an application: 0 after --help or --version, 2 after a usage error (one line on
    // stderr), 1 when no window can be opened or the output cannot be written.
    int exitStatus = 0;
};

// Reads the command line, answers --help and --version on stdout and refuses a usage error,
// all before any display is opened; then prepares the environment that Qt reads, and starts the
// application on the window system and applies the settings. Without a display to reach, it
// says so in one line on stderr, so that the program ends with status 1 instead of aborting in
// the window system's start-up. Qt's other messages of the start-up reach stderr once the
// application is up, as Qt writes them but with each line cut as the program's own lines about
// a failure are (message_line.h).
StartedApplication openApplication(int argc, char *argv[], const ApplicationSettings &settings);

// Applies the settings to an application that exists already: its names; Qt's own texts in the
// program's language; the classic style
// that draws button faces, frames and panels flat in their palette colours; and the font, with
// a face that the system lacks replaced by an installed face of the same metrics.
void configureApplication(const ApplicationSettings &settings);

// The settings last applied.
const ApplicationSettings &applicationSettings();

} // namespace formrt

#endif
