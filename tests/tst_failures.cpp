// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/runtime_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// A random source that fails at one draw, as a broken generator would.
class FailingRandom : public formrt::RandomSource
{
public:
    explicit FailingRandom(int failAt) : m_failAt(failAt) { }
    void seed(quint64) override { }
    float next() override
    {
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
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// Failures as a player meets them: no display, and errors that end a handler.
class tst_Failures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { formrt::setRandomSource(nullptr); }

    void withoutDisplay_data();
    void withoutDisplay();
    void startupWarningsReachStderr();
    void failingDealEndsOnlyTheHandler();
    void failingPaintingKeepsTheSlotHidden();
    void defaultReportShowsAndWritesOneLine();
};

namespace {

// The environment of the tests, less the display and any platform they force, and with the
// locale variables as a row of the table gives them: "inherited", "C" (LC_ALL=C) or "none".
QProcessEnvironment gameEnvironment(const QString &locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    if (locale != QLatin1String("inherited")) {
        const QStringList names = environment.keys();
        for (const QString &name : names) {
            if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE")
                || name.startsWith(QLatin1String("LC_")))
                environment.remove(name);
        }
    }
    if (locale == QLatin1String("C"))
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return environment;
}

} // namespace

void tst_Failures::withoutDisplay_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("otherWarningFirst");
    // Qt warns about a locale that is not UTF-8 on its way to the display; the one line still
    // names the display.
    for (const char *locale : { "inherited", "C", "none" }) {
        QTest::addRow("neither DISPLAY nor WAYLAND_DISPLAY, locale %s", locale)
            << QString::fromLatin1(locale) << QString() << QStringLiteral("no display") << false;
        QTest::addRow("a display nobody serves, locale %s", locale)
            << QString::fromLatin1(locale) << QStringLiteral(":93")
            << QStringLiteral("could not connect to display :93") << false;
    }
    QTest::newRow("a display nobody serves, after a warning about something else")
        << QStringLiteral("inherited") << QStringLiteral(":93")
        << QStringLiteral("could not connect to display :93") << true;
}

void tst_Failures::withoutDisplay()
{
    QFETCH(QString, locale);
    QFETCH(QString, display);
    QFETCH(QString, reason);
    QFETCH(bool, otherWarningFirst);
    QProcessEnvironment environment = gameEnvironment(locale);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (otherWarningFirst)
        environment.insert(
            QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Bogus"));
    QProcess game;
    game.setProcessEnvironment(environment);
    game.start(QStringLiteral(MOZARO_EXECUTABLE), {});
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    const QString errors = QString::fromUtf8(game.readAllStandardError());
    QCOMPARE(errors.count(u'\n'), 1);
    QVERIFY2(
        errors.startsWith(QStringLiteral("mozaro: cannot open the window: ")), qPrintable(errors));
    QVERIFY2(errors.contains(reason), qPrintable(errors));
    QCOMPARE(game.readAllStandardOutput(), QByteArray());
}

// On a start that succeeds, what Qt warns about while the application starts reaches stderr as
// Qt writes it.
void tst_Failures::startupWarningsReachStderr()
{
    QProcessEnvironment environment = gameEnvironment(QStringLiteral("C"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Bogus"));
    QProcess game;
    game.setProcessEnvironment(environment);
    game.start(QStringLiteral(MOZARO_EXECUTABLE), {});
    QVERIFY(game.waitForStarted());
    const QString warning = QStringLiteral("Unknown scale factor rounding policy: Bogus");
    QString errors;
    for (int wait = 0; wait < 100 && !errors.contains(warning); ++wait) {
        if (game.state() != QProcess::Running)
            break;
        game.waitForReadyRead(200);
        errors += QString::fromUtf8(game.readAllStandardError());
    }
    const bool stillRunning = game.state() == QProcess::Running;
    game.kill();
    game.waitForFinished();
    QVERIFY2(stillRunning, qPrintable(errors));
    QVERIFY2(errors.contains(warning), qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("cannot open the window")), qPrintable(errors));
}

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
    QCOMPARE(form.List2(1).ListCount(), qint16(4));

    // The program goes on and answers the next click in full.
    formrt::setRandomSource(std::make_unique<ScriptedRandom>());
    QTest::mouseClick(form.Command1(0).widget(), Qt::LeftButton);
    QCOMPARE(errors.handlers.size(), 1);
    QCOMPARE(form.Text1(0).Text(), QString());
    QCOMPARE(form.items(1).size(), 30);
    QCOMPARE(form.items(0), QStringList());
}

void tst_Failures::failingPaintingKeepsTheSlotHidden()
{
    ErrorRecorder errors;
    TestForm form;
    form.Show();
    formrt::PictureBox &slot = form.Picture3(0);
    const auto piece = static_cast<qint16>(slot.Tag().toInt());
    form.Picture1.SetPicture(formrt::Picture());
    form.Picture2.raiseDragDrop(piece, slot, 0, 0);
    QCOMPARE(errors.handlers, QStringList { QStringLiteral("Picture2_DragDrop") });
    QVERIFY(!slot.Visible());
    QCOMPARE(form.Picture2(piece).canvas().pixel(1, 1), 0u);
}

void tst_Failures::defaultReportShowsAndWritesOneLine()
{
    TestForm form;
    form.Show();
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    StderrCapture capture;
    form.dispatch(QStringLiteral("Picture2_DragDrop"), [&form] { form.Picture2(30).Cls(); });
    const QString written = capture.text();
    QCOMPARE(written,
        QStringLiteral("mozaro: runtime error in Picture2_DragDrop: Picture2(30) does not "
                       "exist\n"));
    QCOMPARE(
        shown, QStringLiteral("Runtime error in Picture2_DragDrop:\nPicture2(30) does not exist"));
}

QTEST_MAIN(tst_Failures)
#include "tst_failures.moc"
