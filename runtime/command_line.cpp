// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/command_line.h"

#include "runtime/message_line.h"

#include <QByteArrayView>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace formrt {

namespace {

    struct QtOption
    {
        const char *name;
        bool takesValue;
    };

    // The options that QGuiApplication and QApplication read, and on X11 the xcb plugin.
    constexpr QtOption QtOptions[] = {
        { "platform", true },
        { "platformpluginpath", true },
        { "platformtheme", true },
        { "plugin", true },
        { "qwindowgeometry", true },
        { "qwindowicon", true },
        { "qwindowtitle", true },
        { "reverse", false },
        { "session", true },
        { "display", true },
        { "geometry", true },
        { "style", true },
        { "stylesheet", true },
        { "widgetcount", false },
        { "nograb", false },
        { "dograb", false },
        { "sync", false },
    };

    const QtOption *qtOption(QByteArrayView name)
    {
        for (const QtOption &option : QtOptions) {
            if (name == option.name)
                return &option;
        }
        return nullptr;
    }

    // The option an argument names: without its one or two dashes, and without '=' and what
    // follows it.
    template <typename Text> Text optionName(const Text &argument)
    {
        const Text name = argument.mid(argument.startsWith("--") ? 2 : 1);
        const qsizetype assign = name.indexOf('=');
        return assign < 0 ? name : name.first(assign);
    }

    // The parser names an unknown option without its dashes; this is the option as it was typed,
    // without '=' and what follows it.
    QString asTyped(const QStringList &arguments, const QString &name)
    {
        for (const QString &argument : arguments.sliced(1)) {
            if (argument.startsWith(u'-') && optionName(argument) == name)
                return argument.section(u'=', 0, 0);
        }
        return name;
    }

    // The parser's English sentence as the middle of a line: "Unknown option 'x'." becomes
    // "unknown option 'x'".
    QString asLinePart(QString sentence)
    {
        if (sentence.endsWith(u'.'))
            sentence.chop(1);
        if (!sentence.isEmpty())
            sentence[0] = sentence.at(0).toLower();
        return shownText(sentence);
    }

} // namespace

CommandLine::CommandLine(int argc, char *argv[])
{
    // A program may be started with no arguments at all, not even its name.
    const QByteArray programName = argc > 0 ? QByteArray(argv[0]) : QByteArray();
    m_qtArguments.push_back(programName);
    // Started plainly, as from its menu entry, there is nothing to read.
    if (argc <= 1) {
        passOnQtArguments();
        return;
    }
    QStringList arguments { QString::fromLocal8Bit(programName) };
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The parser needs no application as long as it only parses.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption version(
        QStringList { QStringLiteral("v"), QStringLiteral("version") });
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption &option : QtOptions) {
        QCommandLineOption qt(QString::fromLatin1(option.name));
        if (option.takesValue)
            qt.setValueName(QStringLiteral("value"));
        parser.addOption(qt);
    }

    const auto refuse = [this](const QString &error) {
        m_request = Request::UsageError;
        m_error = error;
    };
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        refuse(unknown.isEmpty() ? asLinePart(parser.errorText())
                                 : QStringLiteral("unknown option '%1'")
                                       .arg(shownValue(asTyped(arguments, unknown.first()))));
        return;
    }
    if (const QStringList files = parser.positionalArguments(); files.size() > 1) {
        refuse(QStringLiteral("more than one file: '%1'").arg(shownValue(files.at(1))));
        return;
    }

    // Every argument is now one of Qt's options, the value after one or the file; the bytes pass
    // on as they came. A value may not be empty: "--platform=" names no platform, as "--platform"
    // alone does not.
    bool afterDashes = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--" && !afterDashes) {
            afterDashes = true;
            continue;
        }
        if (afterDashes || argument == "-" || !argument.startsWith('-')) {
            m_file = argument;
            continue;
        }
        const QByteArray name = optionName(argument);
        const QtOption *option = qtOption(name);
        if (!option)
            continue;
        m_qtArguments.push_back('-' + name);
        if (const qsizetype assign = argument.indexOf('='); assign >= 0)
            m_qtArguments.push_back(argument.mid(assign + 1));
        else if (option->takesValue && i + 1 < argc)
            m_qtArguments.push_back(QByteArray(argv[++i]));
        if (option->takesValue && m_qtArguments.back().isEmpty()) {
            refuse(QStringLiteral("missing value after '%1'")
                       .arg(shownValue(QString::fromLocal8Bit(argument))));
            return;
        }
    }
    if (parser.isSet(help))
        m_request = Request::Help;
    else if (parser.isSet(version))
        m_request = Request::Version;
    m_choosesPlatform = parser.isSet(QStringLiteral("platform"));
    m_choosesDisplay = parser.isSet(QStringLiteral("display"));
    passOnQtArguments();
}

void CommandLine::passOnQtArguments()
{
    for (QByteArray &argument : m_qtArguments)
        m_qtArgv.push_back(argument.data());
    m_qtArgv.push_back(nullptr);
    m_qtArgc = int(m_qtArguments.size());
}

} // namespace formrt
