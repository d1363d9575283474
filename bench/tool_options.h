// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The command line of the benchmark tools, read with QCommandLineParser: options with a value
// or without, a --help that lists them, and, for the tools that start a program, everything
// from the first argument that is no option (or from after "--") as that program's own command
// line, left as the process got it.
#ifndef MOZARO_TOOL_OPTIONS_H
#define MOZARO_TOOL_OPTIONS_H

#include <QCommandLineParser>
#include <QString>

#include <initializer_list>

namespace bench {

// One option: --NAME VALUE, or --NAME alone when it takes no value.
struct ToolOption
{
    const char *name;
    // What the value is, as --help shows it ("N", "FILE"); null for an option without one.
    const char *value;
    const char *byDefault;
    const char *help;
};

class ToolOptions
{
public:
    // Reads the command line of the tool with these options; a wrong one, or --help, ends the
    // process (status 1 or 0). tool names the program in its messages; what it does opens its
    // --help.
    ToolOptions(int argc, char *argv[], const char *tool, const char *what,
        std::initializer_list<ToolOption> options);

    // The same for a tool that starts a program, whose command line ends the tool's, and reads
    // the program's memory once it has settled: --settle-ms N, by default settleDefault.
    ToolOptions(int argc, char *argv[], const char *tool, const char *what,
        std::initializer_list<ToolOption> options, const char *settleDefault);

    bool isSet(const char *name) const;
    QString text(const char *name) const;
    // The value as a whole number; one that is not ends the process with status 1.
    long number(const char *name) const;
    // The program to start and its arguments, null-terminated as execvp takes them.
    char **program() const { return m_program; }
    long settleMilliseconds() const { return number("settle-ms"); }

    [[noreturn]] void fail(const QString &message) const;

private:
    void declare(const char *what, std::initializer_list<ToolOption> options);
    void parse(int argc, char *argv[]);

    const char *m_tool;
    QCommandLineParser m_parser;
    bool m_startsProgram;
    char **m_program = nullptr;
};

} // namespace bench

#endif
