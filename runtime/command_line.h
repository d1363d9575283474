// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_COMMAND_LINE_H
#define MOZARO_COMMAND_LINE_H

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace formrt {

// The program's command line, read before any application exists, so that a wrong one is
// refused before a display is opened. It holds the program's own options, -h or --help and -v
// or --version, and the options that Qt documents for every program on X11 and Wayland:
// -platform, -platformpluginpath, -platformtheme, -plugin, -qwindowgeometry, -qwindowicon,
// -qwindowtitle, -reverse, -session, -display, -geometry, -style, -stylesheet, -widgetcount,
// -nograb, -dograb and -sync. Each is written with one dash or two, and an option's value
// follows as the next argument or after '='. Besides the options it may name one file (after
// "--" too, where a name may begin with a dash). Anything else is a usage error.
class CommandLine
{
public:
    enum class Request {
        Run,
        Help,
        Version,
        UsageError,
    };

    CommandLine(int argc, char *argv[]);
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    Request request() const { return m_request; }
    // What is wrong with a command line that is a usage error, in a few words that name the
    // argument, shown as a message line shows a value.
    QString error() const { return m_error; }
    // Whether the options name Qt's platform plugin, or the X display.
    bool choosesPlatform() const { return m_choosesPlatform; }
    bool choosesDisplay() const { return m_choosesDisplay; }
    // The file named, as the bytes of its argument; none when no file is named.
    const std::optional<QByteArray> &file() const { return m_file; }

    // The arguments for the application to run with: the program's name, then Qt's options in
    // the order given, each written as Qt reads it (a value after '=' becomes the next argument).
    // Qt keeps them and may take some out, so they live as long as this command line does.
    int &qtArgc() { return m_qtArgc; }
    char **qtArgv() { return m_qtArgv.data(); }

private:
    // The arguments for Qt, in the form that QApplication takes them.
    void passOnQtArguments();

    Request m_request = Request::Run;
    QString m_error;
    bool m_choosesPlatform = false;
    bool m_choosesDisplay = false;
    std::optional<QByteArray> m_file;
    std::vector<QByteArray> m_qtArguments;
    std::vector<char *> m_qtArgv;
    int m_qtArgc = 0;
};

} // namespace formrt

#endif
