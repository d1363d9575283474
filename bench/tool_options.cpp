// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "bench/tool_options.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace bench {

// Turns the process's argument list into option values that can be looked up by name, and ends the
// process when the list is wrong. Both constructors declare every option before they parse,
// because the parser accepts just what it already knows. The later look-ups read the parser's
// result, while the program to start stays a pointer into the caller's argv, which must therefore
// outlive this object.
ToolOptions::ToolOptions(int argc, char *argv[], const char *tool, const char *what,
    std::initializer_list<ToolOption> options)
    : m_tool(tool), m_startsProgram(false)
{
    declare(what, options);
    parse(argc, argv);
}

ToolOptions::ToolOptions(int argc, char *argv[], const char *tool, const char *what,
    std::initializer_list<ToolOption> options, const char *settleDefault)
    : m_tool(tool), m_startsProgram(true)
{
    declare(what, options);
    // The null description keeps declare() from adding the help option a second time.
    declare(nullptr,
        { { "settle-ms", "N", settleDefault,
            "milliseconds the program is left to settle before its memory is read" } });
    // Without this mode, options after the program's name would be taken as the tool's own.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    m_parser.addPositionalArgument(QStringLiteral("program"),
        QStringLiteral("the program to start, and its arguments"),
        QStringLiteral("[--] PROGRAM [ARGUMENT...]"));
    parse(argc, argv);
}

void ToolOptions::declare(const char *what, std::initializer_list<ToolOption> options)
{
    if (what) {
        m_parser.setApplicationDescription(QString::fromUtf8(what));
        m_parser.addHelpOption();
    }
    for (const ToolOption &option : options) {
        const QString name = QString::fromLatin1(option.name);
        const QString help = QString::fromUtf8(option.help);
        m_parser.addOption(option.value
                ? QCommandLineOption(name, help, QString::fromLatin1(option.value),
                    QString::fromLatin1(option.byDefault))
                : QCommandLineOption(name, help));
    }
}

void ToolOptions::parse(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!m_parser.parse(arguments))
        fail(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help"))) {
        QString help = m_parser.helpText();
        help.replace(QLatin1String("<executable_name>"), QString::fromLatin1(m_tool));
        std::fputs(qPrintable(help), stdout);
        std::exit(0);
    }
    // With "tool --settle-ms 50 -- prog x", argc is 6 and two arguments are positional, so the
    // program starts at argv + 4.
    const auto positional = static_cast<int>(m_parser.positionalArguments().size());
    if (!m_startsProgram) {
        if (positional > 0)
            fail(QStringLiteral("takes no arguments but options"));
        return;
    }
    if (positional == 0)
        fail(QStringLiteral("no program to start"));
    // The program's own arguments are the last ones, whatever "--" stood before them.
    m_program = argv + (argc - positional);
}

bool ToolOptions::isSet(const char *name) const
{
    // A default value does not count as set.
    return m_parser.isSet(QString::fromLatin1(name));
}

QString ToolOptions::text(const char *name) const
{
    return m_parser.value(QString::fromLatin1(name));
}

long ToolOptions::number(const char *name) const
{
    bool ok = false;
    // An option left out whose default is empty fails here too, since empty text is no number.
    const long value = text(name).toLong(&ok);
    if (!ok)
        fail(QStringLiteral("--%1 takes a whole number").arg(QString::fromLatin1(name)));
    return value;
}

void ToolOptions::fail(const QString &message) const
{
    std::fprintf(stderr, "%s: %s\n", m_tool, qPrintable(message));
    std::exit(1);
}

} // namespace bench
