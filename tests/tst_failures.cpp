// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/runtime_error.h"

#include <QApplication>
#include <QByteArrayList>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A random source that fails at one draw, as a broken generator would.
class FailingRandom : public formrt::RandomSource
{
public:
    // failAt counts from zero: FailingRandom(4) answers draws 0 to 3 and throws at the fifth.
    explicit FailingRandom(int failAt) : m_failAt(failAt) { }
    // A seed is ignored, so reseeding does not move the draw that fails.
    void seed(quint64) override { }
    float next() override
    {
        // The count goes up before the throw, so the source fails once: a draw made after the
        // failure gets 0.5 again.
        if (m_draws++ == m_failAt)
            throw formrt::RuntimeError(formrt::RuntimeError::Kind::InvalidOperation,
                QStringLiteral("the generator failed"));
        return 0.5f;
    }

private:
    int m_failAt;
    int m_draws = 0;
};

// Captures what the program writes to stderr while it lives.
class StderrCapture
{
public:
    // The redirection is made at the descriptor, not at the stdio stream, so text written through
    // any layer of this process lands in the file.
    StderrCapture()
    {
        m_file.open();
        // Text still buffered from before the capture goes to the real stderr first; otherwise it
        // would be flushed into the file.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // A failed check returns from the test early, and stderr comes back here even when text() was
    // not reached.
    ~StderrCapture() { restore(); }
    // Ends the capture as well as reading it: what is written after the first call goes to the
    // real stderr. A second call reads the same text again.
    QString text()
    {
        restore();
        // The duplicated descriptor shares its offset with the file, so the writes left it at the
        // end; without the seek nothing would be read.
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        // A negative m_saved means there is nothing to put back, which lets text() and the
        // destructor both call this.
        if (m_saved < 0)
            return;
        // The flush must come while the descriptor still points at the file, or buffered text
        // would miss the capture.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// Failures as a player meets them: a command line that is wrong, no display, and errors that
// end a handler.
class tst_Failures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, passed or failed, so a test that sets its
    // own random source need not undo it before every check that may return.
    void cleanup() { formrt::setRandomSource(nullptr); }

    void withoutDisplay_data();
    void withoutDisplay();
    void waylandAloneIsLeftToQt();
    void commandLine_data();
    void commandLine();
    void helpThatCannotBeWrittenFails();
    void helpWithStdoutClosedSucceeds();
    void tooFewDescriptors_data();
    void tooFewDescriptors();
    void startupWarningsReachStderr_data();
    void startupWarningsReachStderr();
    void failingDealEndsOnlyTheHandler();
    void failingPaintingKeepsTheSlotHidden();
    void defaultReportShowsAndWritesOneLine();
};

namespace {

// The environment of the tests, less the display, any platform they force and the session type
// that Qt picks a platform by, and with the locale variables as a row of the table gives them:
// "inherited", "C" (LC_ALL=C) or "none".
QProcessEnvironment gameEnvironment(const QString &locale)
{
    // This is a copy: the changes below reach the started program, not the test process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE" })
        environment.remove(QString::fromLatin1(name));
    // Both "C" and "none" first lose the inherited locale variables; they differ in what is added
    // afterwards.
    if (locale != QLatin1String("inherited")) {
        const QStringList names = environment.keys();
        for (const QString &name : names) {
            if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE")
                || name.startsWith(QLatin1String("LC_")))
                environment.remove(name);
        }
    }
    // This has to follow the removal, which would take LC_ALL away again by its LC_ prefix. LC_ALL
    // overrides LANG and the other LC_ variables.
    if (locale == QLatin1String("C"))
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return environment;
}

// What the program wrote and how it ended, run to its end.
struct Ended
{
    // Stays -1 when the program crashed or was killed after the timeout. An exit code on Unix lies
    // between 0 and 255, so -1 cannot be mistaken for one.
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs the program with arguments in an environment and waits until it ends.
Ended runGame(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess game;
    game.setProcessEnvironment(environment);
    game.start(QStringLiteral(MOZARO_EXECUTABLE), arguments);
    Ended ended;
    // A program that hangs, for instance because it opened its window after all, costs 20 seconds
    // and fails the row through the status and the text put in errors.
    if (!game.waitForFinished(20000)) {
        game.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        game.waitForFinished();
        ended.errors = "the program did not end within 20 s";
        return ended;
    }
    if (game.exitStatus() == QProcess::NormalExit)
        ended.status = game.exitCode();
    ended.output = game.readAllStandardOutput();
    ended.errors = game.readAllStandardError();
    return ended;
}

// The lines of stderr that are longer than a line about a failure may be, 200 bytes or more
// with the newline.
QByteArrayList overlongLines(const QByteArray &errors)
{
    QByteArrayList overlong;
    // Text ending in a newline gives an empty last piece, which is too short to count.
    for (const QByteArray &line : errors.split('\n')) {
        // The split took the newline away, so one byte is added back: 198 bytes of text make a
        // line of 199 and pass, 199 bytes make 200 and are listed. The list holds 60 bytes of the
        // line and its size, to keep a failure message readable when the line is 100 KB.
        if (line.size() + 1 >= 200)
            overlong.append(line.left(60) + "... (" + QByteArray::number(line.size()) + " bytes)");
    }
    return overlong;
}

// One byte per letter in UTF-8, so 100,000 bytes. That stays under the 128 KiB that Linux with 4
// KiB pages allows for a single argument or environment string; a longer value would keep the
// program from starting. The letters are capitals, so a change of case shows.
const QString LongValue(100000, u'A');

} // namespace

// The values of a row follow the order of the columns. An empty display leaves DISPLAY unset
// instead of setting it to nothing, and reason is a part of the expected line, not the whole of
// it.
void tst_Failures::withoutDisplay_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("otherWarningFirst");
    // Qt warns about a locale that is not UTF-8 on its way to the display; the one line still
    // names the display.
    for (const char *locale : { "inherited", "C", "none" }) {
        QTest::addRow("neither DISPLAY nor WAYLAND_DISPLAY, locale %s", locale)
            << QString::fromLatin1(locale) << QString() << QStringList()
            << QStringLiteral("no display") << false;
        QTest::addRow("a display nobody serves, locale %s", locale)
            << QString::fromLatin1(locale) << QStringLiteral(":93") << QStringList()
            << QStringLiteral("could not connect to display :93") << false;
    }
    // Here Qt has something to say about the scale factor policy before it fails to connect, and
    // the line expected is still the one about the display.
    QTest::newRow("a display nobody serves, after a warning about something else")
        << QStringLiteral("inherited") << QStringLiteral(":93") << QStringList()
        << QStringLiteral("could not connect to display :93") << true;
    QTest::newRow("a display named by 100 KB is named by its first 80 characters")
        << QStringLiteral("inherited") << LongValue << QStringList()
        << QStringLiteral("could not connect to display %1...").arg(LongValue.left(80)) << false;
    // Qt names the plugin in lower case, and in quotes that count among the 80 characters.
    QTest::newRow("a platform plugin named by 100 KB is named by its first 80 characters")
        << QStringLiteral("inherited") << QString()
        << QStringList { QStringLiteral("-platform"), LongValue }
        << QStringLiteral("Could not find the Qt platform plugin \"%1...")
               .arg(LongValue.toLower().left(79))
        << false;
}

// Each row starts the real program and expects status 1, one line on stderr that gives the reason,
// and nothing on stdout.
void tst_Failures::withoutDisplay()
{
    QFETCH(QString, locale);
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QFETCH(bool, otherWarningFirst);
    QProcessEnvironment environment = gameEnvironment(locale);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    // A value Qt does not know makes it warn during startup, ahead of the failure to connect.
    if (otherWarningFirst)
        environment.insert(
            QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Bogus"));
    const Ended ended = runGame(arguments, environment);
    QCOMPARE(ended.status, 1);
    const QString errors = QString::fromUtf8(ended.errors);
    // One newline in the whole of stderr: a warning of Qt's about the locale or the policy,
    // printed beside the failure, would make it two.
    QCOMPARE(errors.count(u'\n'), 1);
    QVERIFY2(
        errors.startsWith(QStringLiteral("mozaro: cannot open the window: ")), qPrintable(errors));
    QVERIFY2(errors.contains(reason), qPrintable(errors));
    QCOMPARE(overlongLines(ended.errors), QByteArrayList());
    QCOMPARE(ended.output, QByteArray());
}

// A Wayland session without X sets WAYLAND_DISPLAY alone: the program leaves it to Qt, and
// here Qt finds no compositor behind it.
void tst_Failures::waylandAloneIsLeftToQt()
{
    // The folder is new and empty, so the socket path built from it names nothing, whatever
    // compositor the machine runs. An absolute path in WAYLAND_DISPLAY is used as it stands,
    // without XDG_RUNTIME_DIR.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = gameEnvironment(QStringLiteral("inherited"));
    environment.insert(
        QStringLiteral("WAYLAND_DISPLAY"), folder.filePath(QStringLiteral("wayland-93")));
    const Ended ended = runGame({}, environment);
    QCOMPARE(ended.status, 1);
    const QString errors = QString::fromUtf8(ended.errors);
    // Looser than in withoutDisplay(): the line may stand anywhere in stderr, and other lines
    // beside it are accepted.
    QVERIFY2(
        errors.contains(QStringLiteral("mozaro: cannot open the window: ")), qPrintable(errors));
    // "no display" is the reason given when both variables are unset; its absence shows that the
    // program went on to Qt with WAYLAND_DISPLAY alone.
    QVERIFY2(!errors.contains(QStringLiteral("no display")), qPrintable(errors));
}

void tst_Failures::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("errors");
    const formrt::ApplicationSettings settings = Mozaro::applicationSettings();
    const QByteArray usage = settings.usage.toUtf8();
    const QByteArray version = (settings.name + u' ' + settings.version + u'\n').toUtf8();
    const QString seeHelp = QStringLiteral("; 'mozaro --help' lists the options\n");
    const QString unserved = QStringLiteral(":93");

    QTest::newRow("--help prints the usage")
        << QStringList { QStringLiteral("--help") } << QString() << 0 << usage << QString();
    QTest::newRow("-h prints the usage")
        << QStringList { QStringLiteral("-h") } << QString() << 0 << usage << QString();
    QTest::newRow("--help opens no display")
        << QStringList { QStringLiteral("--help") } << unserved << 0 << usage << QString();
    QTest::newRow("--version prints the name and the version")
        << QStringList { QStringLiteral("--version") } << QString() << 0 << version << QString();
    QTest::newRow("-v prints the name and the version")
        << QStringList { QStringLiteral("-v") } << QString() << 0 << version << QString();
    QTest::newRow("an unknown option is refused before the display is missed")
        << QStringList { QStringLiteral("--foo") } << QString() << 2 << QByteArray()
        << QStringLiteral("mozaro: unknown option '--foo'") + seeHelp;
    QTest::newRow("an unknown option is refused before a display is opened")
        << QStringList { QStringLiteral("--foo") } << unserved << 2 << QByteArray()
        << QStringLiteral("mozaro: unknown option '--foo'") + seeHelp;
    QTest::newRow("a second file is refused before a display is opened")
        << QStringList { QStringLiteral("a.jpg"), QStringLiteral("picture.jpg") } << unserved << 2
        << QByteArray() << QStringLiteral("mozaro: more than one file: 'picture.jpg'") + seeHelp;
    QTest::newRow("Qt's option without its value is refused")
        << QStringList { QStringLiteral("-platform") } << QString() << 2 << QByteArray()
        << QStringLiteral("mozaro: missing value after '-platform'") + seeHelp;
    QTest::newRow("a second file of 100 KB is named by its first 80 characters")
        << QStringList { QStringLiteral("a"), LongValue } << QString() << 2 << QByteArray()
        << QStringLiteral("mozaro: more than one file: '%1...'").arg(LongValue.left(80)) + seeHelp;
    // 80 Cyrillic letters take 160 bytes: the line is cut where it reaches 199 bytes.
    QTest::newRow("a second file of Cyrillic letters is cut to a line of 199 bytes")
        << QStringList { QStringLiteral("a"), QString(1000, u'Ж') } << QString() << 2
        << QByteArray()
        << QStringLiteral("mozaro: more than one file: '%1...'; ...\n").arg(QString(80, u'Ж'));
    QTest::newRow("an empty --platform= is refused like --platform without a value")
        << QStringList { QStringLiteral("--platform=") } << QString() << 2 << QByteArray()
        << QStringLiteral("mozaro: missing value after '--platform='") + seeHelp;
    // 53 Cyrillic letters and 27 Latin ones: 80 characters, 133 bytes, and a line of 198.
    const QString fits = QString(53, u'Ж') + QString(27, u'a');
    QTest::newRow("a line of 198 bytes is written whole")
        << QStringList { QStringLiteral("a"), fits } << QString() << 2 << QByteArray()
        << QStringLiteral("mozaro: more than one file: '%1'").arg(fits) + seeHelp;
    // Emoji take four bytes each: 41 of them fill the line to 196 bytes, and the "..." after.
    const QString emoji = QStringLiteral("\U0001F9E9");
    QTest::newRow("a line cut in a run of emoji ends after a whole one")
        << QStringList { QStringLiteral("a"), emoji.repeated(100) } << QString() << 2
        << QByteArray()
        << QStringLiteral("mozaro: more than one file: '%1...\n").arg(emoji.repeated(41));
    QTest::newRow("a second file of two lines is named on one")
        << QStringList { QStringLiteral("a"), QStringLiteral("две\nреда") } << QString() << 2
        << QByteArray() << QStringLiteral("mozaro: more than one file: 'две?реда'") + seeHelp;
}

// The command line is read before any display is opened: with no display, and with one that
// nobody serves, which the program would fail to reach with status 1.
void tst_Failures::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QString, errors);
    QProcessEnvironment environment = gameEnvironment(QStringLiteral("C"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    const Ended ended = runGame(arguments, environment);
    // Compared first, so that a failing row shows what the program said and not just a wrong
    // status. The comparison is for equality: an extra warning from Qt fails the row.
    QCOMPARE(QString::fromUtf8(ended.errors), errors);
    QCOMPARE(ended.status, status);
    QCOMPARE(ended.output, output);
    QCOMPARE(overlongLines(ended.errors), QByteArrayList());
}

// Starts the program by itself instead of through runGame(), which leaves stdout on a pipe and has
// no way to send it to a file.
void tst_Failures::helpThatCannotBeWrittenFails()
{
    QProcess game;
    // The end of the expected message is the system's own error text, which the C locale keeps in
    // English.
    game.setProcessEnvironment(gameEnvironment(QStringLiteral("C")));
    // On Linux a write to /dev/full fails with ENOSPC, as on a full disk.
    game.setStandardOutputFile(QStringLiteral("/dev/full"));
    game.start(QStringLiteral(MOZARO_EXECUTABLE), { QStringLiteral("--help") });
    QVERIFY(game.waitForFinished(20000));
    // exitCode() means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    QCOMPARE(game.readAllStandardError(),
        QByteArray("mozaro: cannot write to the standard output: No space left on device\n"));
}

// Started with stdout closed, the program writes the usage to /dev/null, which takes it.
void tst_Failures::helpWithStdoutClosedSucceeds()
{
    QProcess game;
    game.setProcessEnvironment(gameEnvironment(QStringLiteral("C")));
    game.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    game.start(QStringLiteral(MOZARO_EXECUTABLE), { QStringLiteral("--help") });
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.readAllStandardError(), QByteArray());
    QCOMPARE(game.exitCode(), 0);
}

void tst_Failures::tooFewDescriptors_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("line");
    const auto tooFew = [](int limit) {
        return QStringLiteral(" of the %1 file descriptors that ulimit -n allows are free, and 8 "
                              "are needed")
            .arg(limit);
    };
    // With 4 Qt found no platform plugin; with 5 to 7 GLib ended the program with SIGTRAP.
    for (const int limit : { 4, 5, 7 })
        QTest::addRow("ulimit -n %d", limit) << limit << tooFew(limit);
    QTest::newRow("ulimit -n 64 is enough: the display is the reason")
        << 64 << QStringLiteral("cannot open the window: could not connect to display :93");
}

// Too few file descriptors are found before Qt starts, and the program ends with one line that
// says so and status 1; with enough, a display nobody serves is named as the reason.
void tst_Failures::tooFewDescriptors()
{
    QFETCH(int, limit);
    QFETCH(QString, line);
    QProcessEnvironment environment = gameEnvironment(QStringLiteral("C"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":93"));
    QProcess game;
    game.setProcessEnvironment(environment);
    // Started as from a shell, with only the standard descriptors open: what the test's own
    // runner leaves open would take room that the dynamic loader needs.
    game.setChildProcessModifier([limit] {
        for (int descriptor = 3; descriptor < 1024; ++descriptor)
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
        const rlimit descriptors { rlim_t(limit), rlim_t(limit) };
        ::setrlimit(RLIMIT_NOFILE, &descriptors);
    });
    game.start(QStringLiteral(MOZARO_EXECUTABLE), {});
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    const QString errors = QString::fromUtf8(game.readAllStandardError());
    QCOMPARE(errors.count(u'\n'), 1);
    QVERIFY2(errors.startsWith(QStringLiteral("mozaro: cannot ")), qPrintable(errors));
    QVERIFY2(errors.contains(line), qPrintable(errors));
}

void tst_Failures::startupWarningsReachStderr_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platformVariable");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("warning");
    const QString bogus = QStringLiteral("Bogus");
    const QString warning = QStringLiteral("Unknown scale factor rounding policy: Bogus");
    const QString offscreen = QStringLiteral("offscreen");
    QTest::newRow("QT_QPA_PLATFORM chooses the platform")
        << QStringList() << offscreen << bogus << warning;
    QTest::newRow("-platform chooses the platform")
        << QStringList { QStringLiteral("-platform"), offscreen } << QString() << bogus << warning;
    QTest::newRow("--platform chooses the platform")
        << QStringList { QStringLiteral("--platform"), offscreen } << QString() << bogus << warning;
    QTest::newRow("--platform= chooses the platform")
        << QStringList { QStringLiteral("--platform=offscreen") } << QString() << bogus << warning;
    QTest::newRow("-platform= chooses the platform")
        << QStringList { QStringLiteral("-platform=offscreen") } << QString() << bogus << warning;
    // Qt puts the category in front ("qt.qpa.plugin: "), and the line still stays short.
    QTest::newRow("a warning with a category and many words stays under 200 bytes")
        << QStringList() << QStringLiteral("ab ").repeated(60) + QStringLiteral(";offscreen")
        << bogus << QStringLiteral("qt.qpa.plugin: Could not find the Qt platform plugin");
    QTest::newRow("a tab that sets a line of Qt's off shows as a space")
        << QStringList { QStringLiteral("-style"), QStringLiteral("bogus") } << offscreen << bogus
        << QStringLiteral("\n Available styles: ");
    QTest::newRow("a warning with a value of 100 KB passes on its first 80 characters")
        << QStringList() << offscreen << LongValue
        << QStringLiteral("Unknown scale factor rounding policy: %1...").arg(LongValue.left(80));
}

// On a start that succeeds, what Qt warns about while the application starts reaches stderr as
// Qt writes it, each line short.
void tst_Failures::startupWarningsReachStderr()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platformVariable);
    QFETCH(QString, policy);
    QFETCH(QString, warning);
    // No display is left in this environment. If the program missed the choice of the offscreen
    // platform, it would end with a failure to open the window instead of running on.
    QProcessEnvironment environment = gameEnvironment(QStringLiteral("C"));
    if (!platformVariable.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platformVariable);
    environment.insert(QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), policy);
    QProcess game;
    game.setProcessEnvironment(environment);
    game.start(QStringLiteral(MOZARO_EXECUTABLE), arguments);
    QVERIFY(game.waitForStarted());
    QByteArray errors;
    // At most 100 waits of 200 ms, 20 seconds in all, and fewer once the warning is there. The
    // search covers all text gathered so far, so a warning that arrives in two pieces is still
    // found.
    for (int wait = 0; wait < 100 && !QString::fromUtf8(errors).contains(warning); ++wait) {
        if (game.state() != QProcess::Running)
            break;
        game.waitForReadyRead(200);
        errors += game.readAllStandardError();
    }
    // Has to be read before the kill, after which the program is stopped in any case.
    const bool stillRunning = game.state() == QProcess::Running;
    game.kill();
    game.waitForFinished();
    const QString text = QString::fromUtf8(errors);
    // Comes before the check of the warning, so a program that ended early is reported as such,
    // with its stderr.
    QVERIFY2(stillRunning, qPrintable(text));
    QVERIFY2(text.contains(warning), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("cannot open the window")), qPrintable(text));
    QCOMPARE(overlongLines(errors), QByteArrayList());
}

// An error thrown in the middle of a click's handler must be reported once, leave the form usable
// and let the next click do its full work.
void tst_Failures::failingDealEndsOnlyTheHandler()
{
    ErrorRecorder errors;
    TestForm form;
    form.Show();
    // The clear button's deal fails at its fifth draw.
    formrt::setRandomSource(std::make_unique<FailingRandom>(4));
    const QString description = form.Text1(0).Text();
    form.Picture2.raiseDragDrop(0, form.Picture3(0), 0, 0);
    QTest::mouseClick(form.Command1(0).widget(), Qt::LeftButton);
    QCOMPARE(errors.handlers, QStringList { QStringLiteral("Command1_Click") });
    QCOMPARE(errors.messages, QStringList { QStringLiteral("the generator failed") });
    // What the handler did before the failure stays: the cells are loaded again and every slot
    // is back in the tray. The panel is emptied only after a whole reset, so it keeps its text.
    for (qint16 i = 0; i < 30; ++i) {
        QVERIFY(form.Picture2.exists(i));
        QVERIFY(form.Picture3(i).Visible());
    }
    QCOMPARE(form.Text1(0).Text(), description);
    // Draws 0 to 3 succeeded before the fifth threw, and the list holds the four entries they
    // gave.
    QCOMPARE(form.List2(1).ListCount(), qint16(4));

    // The program goes on and answers the next click in full.
    formrt::setRandomSource(std::make_unique<ScriptedRandom>());
    QTest::mouseClick(form.Command1(0).widget(), Qt::LeftButton);
    // The recorder still holds the first failure, so a size of 1 means that the second click added
    // none.
    QCOMPARE(errors.handlers.size(), 1);
    QCOMPARE(form.Text1(0).Text(), QString());
    QCOMPARE(form.items(1).size(), 30);
    QCOMPARE(form.items(0), QStringList());
}

// Pins the order of steps in a drop: the slot is hidden before the cell is painted, and an error
// in the painting does not bring it back.
void tst_Failures::failingPaintingKeepsTheSlotHidden()
{
    ErrorRecorder errors;
    TestForm form;
    form.Show();
    formrt::PictureBox &slot = form.Picture3(0);
    // Which piece lies in slot 0 depends on the deal, so its number is read from the tag; the drop
    // has to go to that piece's cell to get as far as the painting.
    const auto piece = static_cast<qint16>(slot.Tag().toInt());
    // With an empty picture as the source, the painting has nothing to copy from and fails.
    form.Picture1.SetPicture(formrt::Picture());
    form.place(piece);
    QCOMPARE(errors.handlers, QStringList { QStringLiteral("Picture2_DragDrop") });
    QVERIFY(!slot.Visible());
    // Zero is a fully transparent pixel: the cell's canvas was left unpainted there.
    QCOMPARE(form.Picture2(piece).canvas().pixel(1, 1), 0u);
}

// No ErrorRecorder is set up here, so the error takes the default way: a message box and a line on
// stderr.
void tst_Failures::defaultReportShowsAndWritesOneLine()
{
    TestForm form;
    form.Show();
    QString shown;
    // The timer is set before the error because the box blocks the test. It fires inside the box's
    // own event loop, reads the text and closes the box. If no box is up, shown stays empty and
    // the last comparison fails.
    QTimer::singleShot(0, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    // Starts after the form is shown, so warnings from opening the window stay out of the compared
    // text.
    StderrCapture capture;
    // The cells run from 0 to 29, so index 30 is the first that does not exist, and asking for it
    // throws inside the handler passed to dispatch().
    form.dispatch(QStringLiteral("Picture2_DragDrop"), [&form] { form.Picture2(30).Cls(); });
    const QString written = capture.text();
    QCOMPARE(written,
        QStringLiteral("mozaro: runtime error in Picture2_DragDrop: Picture2(30) does not "
                       "exist\n"));
    QCOMPARE(
        shown, QStringLiteral("Runtime error in Picture2_DragDrop:\nPicture2(30) does not exist"));
}

// The tests show widgets, and QTEST_MAIN creates the QApplication they need before the first one
// runs. The moc output is included after it because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(tst_Failures)
#include "tst_failures.moc"
