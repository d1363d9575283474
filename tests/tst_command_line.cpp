// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/command_line.h"

#include "design/design.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using Request = formrt::CommandLine::Request;

// Lets a Request travel in a QVariant, which the column of that type in ownOptions_data needs. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)

namespace {

// A command line as main() gets it, built from the arguments after the program's name.
class Arguments
{
public:
    // Builds an array of pointers into its own copy of the arguments. The object has to outlive
    // whatever still reads argv(), and m_arguments must not change once the pointers are taken.
    explicit Arguments(const QByteArrayList &arguments) : m_arguments(arguments)
    {
        m_arguments.prepend("mozaro");
        // Going through a non-const reference and data() gives each array its own writable bytes,
        // no longer shared with the test's row.
        for (QByteArray &argument : m_arguments)
            m_argv.push_back(argument.data());
        // The argv of main() ends in a null pointer that argc does not count; argc() takes its
        // number from m_arguments and so leaves this one out.
        m_argv.push_back(nullptr);
    }
    int argc() const { return int(m_arguments.size()); }
    char **argv() { return m_argv.data(); }

private:
    QByteArrayList m_arguments;
    std::vector<char *> m_argv;
};

// Copies out the arguments meant for Qt, so that they can be compared as a list. A null pointer
// among them becomes an empty array.
QByteArrayList qtArguments(formrt::CommandLine &commandLine)
{
    QByteArrayList arguments;
    for (int i = 0; i < commandLine.qtArgc(); ++i)
        arguments.append(QByteArray(commandLine.qtArgv()[i]));
    return arguments;
}

// Qt's documented options, those that take a value and those that do not.
const char *const ValueOptions[] = { "platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
    "stylesheet" };
// Both lists hold the names without dashes, so that the rows can be built with one dash and with
// two.
const char *const FlagOptions[] = { "reverse", "widgetcount", "nograb", "dograb", "sync" };

} // namespace

// The command line, read before any application exists: the program's own options, Qt's
// options passed on to Qt in the form Qt reads, and everything else refused.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qtOptionsPassOn_data();
    void qtOptionsPassOn();
    void ownOptions_data();
    void ownOptions();
    void usageErrors_data();
    void usageErrors();
    void file_data();
    void file();
    void noArgumentsAtAll();
    void helpNamesOnlyOptionsTaken();
};

// Each option with a value is tried in four spellings, one or two dashes with the value separate
// or after '=', and all four must come out as one dash with the value as an argument of its own.
// Options without a value are tried in two spellings.
void tst_CommandLine::qtOptionsPassOn_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("passedOn");
    QTest::addColumn<bool>("choosesPlatform");
    QTest::addColumn<bool>("choosesDisplay");

    QTest::newRow("no arguments") << QByteArrayList() << QByteArrayList { "mozaro" } << false
                                  << false;
    for (const char *option : ValueOptions) {
        const QByteArray name(option);
        const QByteArrayList passedOn { "mozaro", '-' + name, "value" };
        // The whole name is compared, so "platformtheme" and "platformpluginpath" expect false
        // here although they begin the same way.
        const bool platform = name == "platform";
        const bool display = name == "display";
        QTest::addRow("-%s value", option)
            << QByteArrayList { '-' + name, "value" } << passedOn << platform << display;
        QTest::addRow("--%s value", option)
            << QByteArrayList { "--" + name, "value" } << passedOn << platform << display;
        QTest::addRow("--%s=value becomes -%s value", option, option)
            << QByteArrayList { "--" + name + "=value" } << passedOn << platform << display;
        QTest::addRow("-%s=value becomes -%s value", option, option)
            << QByteArrayList { '-' + name + "=value" } << passedOn << platform << display;
    }
    for (const char *option : FlagOptions) {
        const QByteArray name(option);
        QTest::addRow("-%s", option) << QByteArrayList { '-' + name }
                                     << QByteArrayList { "mozaro", '-' + name } << false << false;
        QTest::addRow("--%s", option) << QByteArrayList { "--" + name }
                                      << QByteArrayList { "mozaro", '-' + name } << false << false;
    }
    QTest::newRow("several options keep their order, a repeated one too")
        << QByteArrayList { "--reverse", "-plugin", "a", "--platform=xcb", "--plugin", "b" }
        << QByteArrayList { "mozaro", "-reverse", "-plugin", "a", "-platform", "xcb", "-plugin",
               "b" }
        << true << false;
    // The two dashes in front of "--reverse" must survive: read as an option, it would come out as
    // "-reverse".
    QTest::newRow("a value that looks like an option is a value")
        << QByteArrayList { "-qwindowtitle", "--reverse" }
        << QByteArrayList { "mozaro", "-qwindowtitle", "--reverse" } << false << false;
    QTest::newRow("a value with '=' in it, after its option")
        << QByteArrayList { "-qwindowtitle", "a=b" }
        << QByteArrayList { "mozaro", "-qwindowtitle", "a=b" } << false << false;
    QTest::newRow("only the first '=' ends the option's name")
        << QByteArrayList { "--qwindowtitle=a=b" }
        << QByteArrayList { "mozaro", "-qwindowtitle", "a=b" } << false << false;
    // The bytes 0xff and 0xfe never occur in UTF-8, so a detour through QString would change them.
    QTest::newRow("a value that is not UTF-8 passes on byte for byte")
        << QByteArrayList { "-qwindowtitle", "\xff\xfe titel" }
        << QByteArrayList { "mozaro", "-qwindowtitle", "\xff\xfe titel" } << false << false;
    // The "--" itself is not handed on to Qt.
    QTest::newRow("a -- that ends the options, with nothing after it")
        << QByteArrayList { "-reverse", "--" } << QByteArrayList { "mozaro", "-reverse" } << false
        << false;
}

void tst_CommandLine::qtOptionsPassOn()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, passedOn);
    QFETCH(bool, choosesPlatform);
    QFETCH(bool, choosesDisplay);
    // Declared before commandLine and so destroyed after it, which keeps the argument bytes alive
    // for as long as they may be read.
    Arguments given(arguments);
    formrt::CommandLine commandLine(given.argc(), given.argv());
    QCOMPARE(commandLine.request(), Request::Run);
    QCOMPARE(commandLine.error(), QString());
    QCOMPARE(qtArguments(commandLine), passedOn);
    // Qt's array must end in a null pointer that its count leaves out, just as the argv of main()
    // does.
    QCOMPARE(commandLine.qtArgv()[commandLine.qtArgc()], nullptr);
    QCOMPARE(commandLine.choosesPlatform(), choosesPlatform);
    QCOMPARE(commandLine.choosesDisplay(), choosesDisplay);
}

void tst_CommandLine::ownOptions_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::newRow("-h") << QByteArrayList { "-h" } << Request::Help;
    QTest::newRow("--help") << QByteArrayList { "--help" } << Request::Help;
    QTest::newRow("-v") << QByteArrayList { "-v" } << Request::Version;
    QTest::newRow("--version") << QByteArrayList { "--version" } << Request::Version;
    QTest::newRow("--help after Qt's options")
        << QByteArrayList { "-platform", "xcb", "--reverse", "--help" } << Request::Help;
    // The row's name speaks of precedence and not of position: "--version" comes first in the
    // arguments, and help is still expected.
    QTest::newRow("--help before --version")
        << QByteArrayList { "--version", "--help" } << Request::Help;
}

void tst_CommandLine::ownOptions()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(Request, request);
    Arguments given(arguments);
    formrt::CommandLine commandLine(given.argc(), given.argv());
    QCOMPARE(commandLine.request(), request);
    QCOMPARE(commandLine.error(), QString());
}

// The rows fix the exact wording of each message, including which part of the argument it quotes.
void tst_CommandLine::usageErrors_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("an unknown long option")
        << QByteArrayList { "--foo" } << QStringLiteral("unknown option '--foo'");
    QTest::newRow("an unknown single-letter option")
        << QByteArrayList { "-x" } << QStringLiteral("unknown option '-x'");
    // Only the name up to the '=' is quoted, so the message is the same as for "--foo" alone.
    QTest::newRow("an unknown option with a value")
        << QByteArrayList { "--foo=bar" } << QStringLiteral("unknown option '--foo'");
    QTest::newRow("an X11 option that Qt does not document")
        << QByteArrayList { "-title", "T" } << QStringLiteral("unknown option '-title'");
    QTest::newRow("two files") << QByteArrayList { "a.jpg", "b.png" }
                               << QStringLiteral("more than one file: 'b.png'");
    // After "--" the text "--help" is a file's name, so it counts as the second file and does not
    // ask for help.
    QTest::newRow("a second file after --") << QByteArrayList { "a.jpg", "--", "--help" }
                                            << QStringLiteral("more than one file: '--help'");
    QTest::newRow("a second file after Qt's options") << QByteArrayList { "a.jpg", "-platform",
        "xcb", "extra" } << QStringLiteral("more than one file: 'extra'");
    // Finding "--help" must not end the reading, or the error further on would go unnoticed.
    QTest::newRow("a second file refuses the help asked for with it")
        << QByteArrayList { "--help", "a", "b" } << QStringLiteral("more than one file: 'b'");
    QTest::newRow("Qt's option without its value")
        << QByteArrayList { "-platform" } << QStringLiteral("missing value after '-platform'");
    QTest::newRow("a value after '=' for an option that takes none")
        << QByteArrayList { "--reverse=yes" }
        << QStringLiteral("unexpected value after '--reverse'");
    QTest::newRow("an unknown option refuses the help asked for with it")
        << QByteArrayList { "--help", "--foo" } << QStringLiteral("unknown option '--foo'");
    QTest::newRow("a newline in a second file shows as '?'") << QByteArrayList { "a",
        "two\nlines" } << QStringLiteral("more than one file: 'two?lines'");
    const QByteArray longValue(100000, 'A');
    QTest::newRow("a second file of 100 KB is cut to 80 characters") << QByteArrayList { "a",
        longValue } << QStringLiteral("more than one file: '%1...'").arg(QString(80, u'A'));
    // The two dashes count towards the 80 characters, which leaves 78 letters before the dots.
    QTest::newRow("an unknown option of 100 KB is cut to 80 characters, in its quotes")
        << QByteArrayList { "--" + longValue }
        << QStringLiteral("unknown option '--%1...'").arg(QString(78, u'A'));
    // Here the '=' stays in the quoted text, which tells this case from the option given with
    // nothing after it.
    QTest::newRow("an empty value after '=' is a missing value")
        << QByteArrayList { "--platform=" } << QStringLiteral("missing value after '--platform='");
    QTest::newRow("an empty value as the next argument is a missing value")
        << QByteArrayList { "-display", "" } << QStringLiteral("missing value after '-display'");
    QTest::newRow("an empty value refuses the help asked for with it") << QByteArrayList { "--help",
        "-style=" } << QStringLiteral("missing value after '-style='");
    // An emoji is two UTF-16 units and one character.
    const QString emoji = QStringLiteral("\U0001F9E9");
    // Counting UTF-16 units would cut after 40 emoji, and counting UTF-8 bytes, four to each,
    // after 20.
    QTest::newRow("81 emoji are 81 characters: 80 are shown")
        << QByteArrayList { "a", emoji.repeated(81).toUtf8() }
        << QStringLiteral("more than one file: '%1...'").arg(emoji.repeated(80));
    // Each separator is replaced by one '?', although it takes three bytes in UTF-8.
    QTest::newRow("a line or paragraph separator in an argument shows as '?'")
        << QByteArrayList { "a", QStringLiteral("a\u2028b\u2029c").toUtf8() }
        << QStringLiteral("more than one file: 'a?b?c'");
    // Each of these letters takes two bytes in UTF-8, so a limit of 80 bytes would show only 40 of
    // them.
    QTest::newRow("80 Cyrillic letters are 80 characters, not 160 bytes")
        << QByteArrayList { "a", QString(81, u'Ж').toUtf8() }
        << QStringLiteral("more than one file: '%1...'").arg(QString(80, u'Ж'));
}

void tst_CommandLine::usageErrors()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, error);
    Arguments given(arguments);
    formrt::CommandLine commandLine(given.argc(), given.argv());
    QCOMPARE(commandLine.request(), Request::UsageError);
    QCOMPARE(commandLine.error(), error);
}

// The last column holds what is left for Qt once the file has been taken out.
void tst_CommandLine::file_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("qt");
    QTest::newRow("a file alone") << QByteArrayList { "picture.jpg" } << QByteArray("picture.jpg")
                                  << QByteArrayList { "mozaro" };
    QTest::newRow("between Qt's options, which pass on without it")
        << QByteArrayList { "-platform", "xcb", "my picture.png", "-reverse" }
        << QByteArray("my picture.png")
        << QByteArrayList { "mozaro", "-platform", "xcb", "-reverse" };
    QTest::newRow("after --, where it may begin with a dash")
        << QByteArrayList { "--", "--help" } << QByteArray("--help") << QByteArrayList { "mozaro" };
    // Only the first "--" ends the options; whatever follows it is taken by its text alone.
    QTest::newRow("after -- a second -- is the file")
        << QByteArrayList { "--", "--" } << QByteArray("--") << QByteArrayList { "mozaro" };
    QTest::newRow("a lone dash is a file's name, not standard input")
        << QByteArrayList { "-" } << QByteArray("-") << QByteArrayList { "mozaro" };
    QTest::newRow("an empty argument names a file, which is then missing")
        << QByteArrayList { "" } << QByteArray("") << QByteArrayList { "mozaro" };
    QTest::newRow("bytes that are not UTF-8 pass as they are")
        << QByteArrayList { "caf\xe9\nphoto.jpg" } << QByteArray("caf\xe9\nphoto.jpg")
        << QByteArrayList { "mozaro" };
}

void tst_CommandLine::file()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, qt);
    Arguments given(arguments);
    formrt::CommandLine commandLine(given.argc(), given.argv());
    QCOMPARE(commandLine.request(), Request::Run);
    // The expected value is an optional that holds something, so a command line without a file
    // does not pass for one whose file name is empty.
    QCOMPARE(commandLine.file(), std::optional<QByteArray>(file));
    QCOMPARE(qtArguments(commandLine), qt);
}

// A program can be started with an empty argument list, without even its own name.
void tst_CommandLine::noArgumentsAtAll()
{
    // With a count of 0 the first entry is already the closing null pointer, so there is no
    // program name to read.
    char *argv[] = { nullptr };
    formrt::CommandLine commandLine(0, argv);
    QCOMPARE(commandLine.request(), Request::Run);
    // Qt still gets one argument, an empty one in the place of the program's name.
    QCOMPARE(qtArguments(commandLine), QByteArrayList { QByteArray() });
    QVERIFY(!commandLine.file());
}

// Every option that --help names is one that the command line takes, alone or with a value.
void tst_CommandLine::helpNamesOnlyOptionsTaken()
{
    const QString usage = Ui::Mozaro::applicationSettings().usage;
    // An option counts only at the start of the text or after white space, so a hyphen inside a
    // word is not taken for one. The name ends at the first character that is neither a lower-case
    // letter nor a dash: "-h, --help" yields "-h" and "--help".
    static const QRegularExpression option(QStringLiteral("(?:^|\\s)(--?[a-z][a-z-]*)"));
    QStringList named;
    for (const QRegularExpressionMatch &match : option.globalMatch(usage)) {
        const QByteArray name = match.captured(1).toUtf8();
        named.append(match.captured(1));
        // Both forms are needed because an option that requires a value is refused when it stands
        // alone. For an option without one, the extra word simply reads as a file's name.
        Arguments alone({ name });
        Arguments withValue({ name, "value" });
        // Any request other than a usage error counts as taken, so "--help" and "--version" pass
        // too.
        const bool taken =
            formrt::CommandLine(alone.argc(), alone.argv()).request() != Request::UsageError
            || formrt::CommandLine(withValue.argc(), withValue.argv()).request()
                != Request::UsageError;
        QVERIFY2(taken, name.constData());
    }
    // Without this, a usage text in which the pattern finds nothing would pass, as the loop would
    // have checked no option at all.
    QVERIFY2(named.contains(QStringLiteral("--help")), qPrintable(usage));
}

// Runs the tests with a QCoreApplication only, so they need neither a display nor a platform
// plugin.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_command_line.moc"
