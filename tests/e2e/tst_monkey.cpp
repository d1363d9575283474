// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The built program under a window manager, played by a seeded random monkey through real X
// input for a bounded time: the three mouse buttons pressed and released in any order, also one
// without the other, moves anywhere on the screen, double clicks, the text panel's context menu,
// keys, drags from tray slots to anywhere and onto their own cells, and the clear button. The
// actions come in batches. After each batch every button goes up, Escape closes what menu is
// open, and the program must be alive with its one window, no cell may hold another cell's
// piece and no piece may be lost or doubled, a correct drop must still be accepted and the
// clear button must still deal anew.
//
// Each action is one line of text; the lines of a run are its log, and a file of such lines
// plays again. A failure prints the seed and the end of the log, and writes the whole log and
// the failing batch next to the test, each a file to play again.
//
//   MOZARO_MONKEY_SEED=N     the seed of the random actions (printed at the start; by default
//                            a new one each run)
//   MOZARO_MONKEY_SECONDS=N  how long the monkey plays (default 120)
//   MOZARO_MONKEY_REPLAY=F   plays the actions of file F instead of random ones
//
// The program deals from the clock, so a replay meets other deals: an action that drags a slot
// "onto its own cell" reads the slot's piece from the screen when it is played.

#include "tests/e2e/live_window.h"
#include "tests/e2e/screen_checks.h"
#include "tests/window_layout.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>

namespace {

using namespace screenchecks;
using namespace windowlayout;

// How far around the client area the pointer goes to reach the window's frame; the title bar
// is above it.
constexpr int AroundWindow = 30;
constexpr int AboveWindow = 50;

constexpr int DefaultSeconds = 120;
// A replay ends with its file; this only keeps QtTest from ending it first.
constexpr int ReplayLimitSeconds = 24 * 3600;
constexpr int MinBatch = 40;
constexpr int MaxBatch = 80;
constexpr int MaxPauseMs = 250;
constexpr int DoubleClickDelayMs = 60;
constexpr int DragSteps = 4;
// How many times Escape is pressed, each waited on, until no menu is open.
constexpr int EscapeTries = 3;
constexpr int EscapePatienceMs = 1500;
constexpr int PollMs = 40;
// How many lines of the log a failure prints; the whole log goes to a file.
constexpr int LogTail = 300;

const char *const Keys[] = { "Tab", "shift+Tab", "space", "Return", "Escape", "Left", "Right", "Up",
    "Down", "a", "c", "x", "q", "ctrl+a", "Menu" };

// The random numbers of the monkey: std::mt19937, whose sequence the standard fixes, with the
// ranges drawn here rather than by the library's distributions, whose results the standard
// leaves open; so a seed gives the same actions with every standard library.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_engine(seed) { }

    // An integer from low to high, both included.
    int in(int low, int high)
    {
        const quint64 span = quint64(high - low) + 1;
        const quint64 range = quint64(std::mt19937::max()) + 1;
        const quint64 limit = range - range % span;
        quint64 value = 0;
        do {
            value = m_engine();
        } while (value >= limit);
        return low + int(value % span);
    }
    bool percent(int chance) { return in(0, 99) < chance; }

private:
    std::mt19937 m_engine;
};

// One thing the monkey does, as one line of text:
//   move X Y             the pointer to a point of the client area (any point of the screen)
//   down B X Y           the pointer there, then button B (1 to 3) down
//   up B X Y             the pointer there, then button B up
//   click B X Y          a press and a release there; double B X Y two of them
//   wheel up|down X Y    one step of the wheel there
//   key K                a key as xdotool names it (shift+Tab, Return, a, …)
//   drag J DX DY own     tray slot J grabbed DX, DY off its centre, dropped on its piece's cell
//   drag J DX DY X Y     the same, dropped at X, Y
//   clear                a click on the clear button
//   window X Y           the window moved, as the player moves it by its title bar, so that its
//                        client area's top left corner stands at X, Y of the screen (also
//                        partly off the screen)
//   pause MS             the player waits: timing is part of the input
//   await popup          waits until a menu is open (for scripts that need one)
//   await off-screen     waits until the window's frame lies partly off the screen
//   check                every button up, Escape, and the checks of the game
// Everything after # is a comment.
struct Action
{
    enum class Kind {
        Move,
        Down,
        Up,
        Click,
        Double,
        Wheel,
        Key,
        Drag,
        Clear,
        Window,
        Pause,
        Await,
        Check
    };
    Kind kind = Kind::Check;
    QPoint at;
    int button = 1;
    QString key;
    int slot = 0;
    // Where a dragged slot is grabbed, from its centre.
    QPoint offset;
    bool ownCell = false;
    int ms = 0;
    // What an await waits for: "popup" or "off-screen".
    QString awaited;
};

QString point(QPoint p)
{
    return QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
}

QString format(const Action &a)
{
    using Kind = Action::Kind;
    switch (a.kind) {
    case Kind::Move:
        return QStringLiteral("move ") + point(a.at);
    case Kind::Down:
        return QStringLiteral("down %1 ").arg(a.button) + point(a.at);
    case Kind::Up:
        return QStringLiteral("up %1 ").arg(a.button) + point(a.at);
    case Kind::Click:
        return QStringLiteral("click %1 ").arg(a.button) + point(a.at);
    case Kind::Double:
        return QStringLiteral("double %1 ").arg(a.button) + point(a.at);
    case Kind::Wheel:
        return QStringLiteral("wheel %1 ").arg(a.button == 4 ? "up" : "down") + point(a.at);
    case Kind::Key:
        return QStringLiteral("key ") + a.key;
    case Kind::Drag:
        return QStringLiteral("drag %1 ").arg(a.slot) + point(a.offset) + u' '
            + (a.ownCell ? QStringLiteral("own") : point(a.at));
    case Kind::Clear:
        return QStringLiteral("clear");
    case Kind::Window:
        return QStringLiteral("window ") + point(a.at);
    case Kind::Pause:
        return QStringLiteral("pause %1").arg(a.ms);
    case Kind::Await:
        return QStringLiteral("await ") + a.awaited;
    case Kind::Check:
        return QStringLiteral("check");
    }
    return {};
}

// Reads one line; a line with only a comment gives no action and no error.
std::optional<Action> parse(const QString &line, QString *error)
{
    using Kind = Action::Kind;
    const QStringList words = line.section(u'#', 0, 0).split(u' ', Qt::SkipEmptyParts);
    error->clear();
    if (words.isEmpty())
        return std::nullopt;
    bool ok = true;
    auto number = [&](int k) {
        bool good = false;
        const int value = k < words.size() ? words[k].toInt(&good) : 0;
        ok = ok && good;
        return value;
    };
    const QString &verb = words[0];
    Action a;
    int count = 1;
    if (verb == QLatin1String("move")) {
        a.kind = Kind::Move;
        a.at = QPoint(number(1), number(2));
        count = 3;
    } else if (verb == QLatin1String("down") || verb == QLatin1String("up")
        || verb == QLatin1String("click") || verb == QLatin1String("double")) {
        a.kind = verb == QLatin1String("down") ? Kind::Down
            : verb == QLatin1String("up")      ? Kind::Up
            : verb == QLatin1String("click")   ? Kind::Click
                                               : Kind::Double;
        a.button = number(1);
        a.at = QPoint(number(2), number(3));
        ok = ok && a.button >= 1 && a.button <= 3;
        count = 4;
    } else if (verb == QLatin1String("wheel")) {
        a.kind = Kind::Wheel;
        const QString way = words.value(1);
        ok = way == QLatin1String("up") || way == QLatin1String("down");
        a.button = way == QLatin1String("up") ? 4 : 5;
        a.at = QPoint(number(2), number(3));
        count = 4;
    } else if (verb == QLatin1String("key")) {
        a.kind = Kind::Key;
        a.key = words.value(1);
        ok = !a.key.isEmpty();
        count = 2;
    } else if (verb == QLatin1String("drag")) {
        a.kind = Kind::Drag;
        a.slot = number(1);
        a.offset = QPoint(number(2), number(3));
        ok = ok && a.slot >= 0 && a.slot < Pieces;
        a.ownCell = words.value(4) == QLatin1String("own");
        if (!a.ownCell)
            a.at = QPoint(number(4), number(5));
        count = a.ownCell ? 5 : 6;
    } else if (verb == QLatin1String("clear")) {
        a.kind = Kind::Clear;
    } else if (verb == QLatin1String("window")) {
        a.kind = Kind::Window;
        a.at = QPoint(number(1), number(2));
        count = 3;
    } else if (verb == QLatin1String("pause")) {
        a.kind = Kind::Pause;
        a.ms = number(1);
        ok = ok && a.ms >= 0 && a.ms <= 60000;
        count = 2;
    } else if (verb == QLatin1String("await")) {
        a.kind = Kind::Await;
        a.awaited = words.value(1);
        ok = a.awaited == QLatin1String("popup") || a.awaited == QLatin1String("off-screen");
        count = 2;
    } else if (verb == QLatin1String("check")) {
        a.kind = Kind::Check;
    } else {
        ok = false;
    }
    if (!ok || words.size() != count) {
        *error = QStringLiteral("not an action: \"%1\"").arg(line);
        return std::nullopt;
    }
    return a;
}

// Batches of actions, each ending with a check; gives what line was wrong.
QString parseScript(const QStringList &lines, QList<QList<Action>> *batches)
{
    QList<Action> batch;
    for (const QString &line : lines) {
        QString error;
        const std::optional<Action> action = parse(line, &error);
        if (!error.isEmpty())
            return error;
        if (!action)
            continue;
        batch << *action;
        if (action->kind == Action::Kind::Check) {
            *batches << batch;
            batch.clear();
        }
    }
    if (!batch.isEmpty()) {
        batch << Action {};
        *batches << batch;
    }
    return {};
}

} // namespace

class tst_Monkey : public QObject
{
    Q_OBJECT

public:
    tst_Monkey();

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void scripted_data();
    void scripted();
    void monkey();

private:
    // What the screen shows in the tray and on the board.
    struct Board
    {
        // The piece that each tray slot shows, Bare when it shows none, or Unreadable.
        QList<int> slotPiece;
        // Whether each cell shows its own piece.
        QList<bool> filled;
    };
    static constexpr int Bare = -1;
    static constexpr int Unreadable = -2;

    QPoint screenPoint(QPoint inClient) const;
    // Reads the board; gives what breaks the game's rules on it: a cell that shows neither its
    // own piece nor nothing, a slot that shows neither a piece nor nothing, a piece shown twice
    // or not at all.
    QString readBoard(const QImage &image, Board *board) const;

    Action randomAction(Dice &dice) const;
    QPoint randomPoint(Dice &dice) const;
    int randomButton(Dice &dice) const;

    // Plays one action; a drag onto its own cell gets the cell it found as a comment in note.
    QString perform(const Action &action, QString *note);
    // Lets go of everything and closes menus, then checks the program; gives every problem.
    QString check(int batch);
    QString checkAlive() const;
    QString closeMenus() const;
    QString checkCorrectDrop(int batch);
    QString checkClearDeals();
    // Which window the window manager has made active and which has the keyboard.
    QString focus() const;

    // Plays the batches, logging each action; gives the report of the first batch whose checks
    // fail. next gives the next batch, or nothing when the run is over.
    QString run(const std::function<std::optional<QList<Action>>(int)> &next, const QString &name);
    void log(const QString &line);
    QString failureReport(int batch, const QString &problems, const QString &name);

    std::unique_ptr<LiveWindow> m_window;
    QProcess m_windowManager;
    // Where the window manager writes its log and caches, shared with no other test's.
    QTemporaryDir m_windowManagerCache;
    QString m_program;
    screenchecks::PieceTiles m_tiles { FocusMarkRing };
    QRgb m_buttonFace = 0;
    QList<int> m_deal;
    QStringList m_log;
    int m_batchStart = 0;
    // How the run is played again, for the failure report.
    QString m_replayHint;
};

tst_Monkey::tst_Monkey()
{
    // QtTest ends a test function after five minutes unless told otherwise; the monkey plays as
    // long as it is asked to, and a replay as long as its file. The watchdog reads this when the
    // first function starts.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        const int seconds = qEnvironmentVariableIsSet("MOZARO_MONKEY_REPLAY")
            ? ReplayLimitSeconds
            : std::max(qEnvironmentVariableIntValue("MOZARO_MONKEY_SECONDS"), DefaultSeconds);
        const qint64 limit = qint64(seconds) + 180;
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(limit * 1000));
    }
}

void tst_Monkey::initTestCase()
{
    m_program = qEnvironmentVariable("MOZARO_PROGRAM");
    QVERIFY2(!m_program.isEmpty(), "MOZARO_PROGRAM must name the built mozaro program");
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "the test must run on the xcb platform (QT_QPA_PLATFORM=xcb) inside an X server");
    QVERIFY2(!LiveWindow::installed(QStringLiteral("xdotool")).isEmpty(),
        "xdotool is not installed (Debian package xdotool); scripts/setup.sh installs it");
    const QString openbox = LiveWindow::installed(QStringLiteral("openbox"));
    QVERIFY2(!openbox.isEmpty(),
        "openbox is not installed (Debian package openbox); the monkey plays under it as its "
        "window manager, and scripts/setup.sh must install it");
    const QString config = qEnvironmentVariable("MOZARO_WM_CONFIG");
    QVERIFY2(QFile::exists(config + QStringLiteral("/openbox/rc.xml")),
        "MOZARO_WM_CONFIG must name the folder that holds openbox/rc.xml for the test");
    const QString running = LiveWindow::windowManager();
    QVERIFY2(running.isEmpty(),
        qPrintable(QStringLiteral("a window manager (%1) already runs on this display; the "
                                  "monkey needs an X server of its own (xvfb-run)")
                       .arg(running)));

    const QString pictureWrong = m_tiles.load();
    QVERIFY2(pictureWrong.isEmpty(), qPrintable(pictureWrong));

    // The window manager reads only the test's configuration, nothing of this machine's, and
    // writes into a folder of its own.
    QVERIFY2(m_windowManagerCache.isValid(), qPrintable(m_windowManagerCache.errorString()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), config);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_windowManagerCache.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_windowManagerCache.path());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedChannels);
    m_windowManager.start(openbox, { QStringLiteral("--sm-disable") });
    QVERIFY2(m_windowManager.waitForStarted(LiveWindow::PatienceMs),
        qPrintable(QStringLiteral("openbox did not start: %1").arg(m_windowManager.errorString())));
    const QDeadlineTimer deadline(LiveWindow::PatienceMs);
    while (LiveWindow::windowManager().isEmpty() && !deadline.hasExpired()
        && m_windowManager.state() == QProcess::Running)
        QThread::msleep(PollMs);
    QVERIFY2(m_windowManager.state() == QProcess::Running,
        qPrintable(QStringLiteral("openbox ended at its start with status %1")
                       .arg(m_windowManager.exitCode())));
    QCOMPARE(LiveWindow::windowManager(), QStringLiteral("Openbox"));
}

void tst_Monkey::init()
{
    m_window = std::make_unique<LiveWindow>(m_program);
    // The program's standard error is read after every batch: a runtime error is reported there.
    const QString failed = m_window->start(QProcess::ForwardedOutputChannel);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // The window manager frames and places the window, and the program centres it on its first
    // show; it is where it stays once its client area shows the first deal there.
    QString unpainted;
    const QDeadlineTimer deadline(LiveWindow::PatienceMs);
    QImage first;
    do {
        const QString lost = m_window->locate();
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        first = m_window->grab();
        // The board is empty at the start: every cell shows the face of cell 0.
        if (first.size() == ClientSize) {
            m_buttonFace = first.pixel(drawingArea(cell(0)).topLeft());
            unpainted = m_buttonFace == FormBackground ? QStringLiteral("the board is not painted")
                                                       : readBoard(first, nullptr);
        } else {
            unpainted = QStringLiteral("the grab has the wrong size");
        }
        if (unpainted.isEmpty()) {
            Board board;
            readBoard(first, &board);
            if (board.slotPiece.contains(Bare))
                unpainted = QStringLiteral("a tray slot is empty");
            m_deal = board.slotPiece;
        }
        if (!unpainted.isEmpty())
            QThread::msleep(PollMs);
    } while (!unpainted.isEmpty() && !deadline.hasExpired());
    QVERIFY2(unpainted.isEmpty(),
        qPrintable(QStringLiteral("the window's first frame: %1").arg(unpainted)));
    m_log.clear();
    m_replayHint.clear();
    m_log << QStringLiteral("# first deal, slot by slot: ") + listed(m_deal);
}

void tst_Monkey::cleanup()
{
    // A program the test left stuck is killed with its LiveWindow.
    m_window.reset();
}

void tst_Monkey::cleanupTestCase()
{
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(LiveWindow::PatienceMs)) {
            m_windowManager.kill();
            m_windowManager.waitForFinished(LiveWindow::PatienceMs);
        }
    }
}

// Action sequences that the monkey found to break the program, each played on a new program
// and checked.
void tst_Monkey::scripted_data()
{
    QTest::addColumn<QStringList>("script");

    // The text panel's context menu opens on the right press; a left click beside it closes the
    // menu while the right button is still down. A drag from a tray slot that starts then, and
    // ends with the left button before the right, must not leave the drag behind.
    const QPoint slot0 = traySlot(0).center();
    QTest::newRow("drag after a context menu closed by a left click") << QStringList {
        QStringLiteral("down 3 %1").arg(point(TextPanel.center())),
        QStringLiteral("await popup"),
        QStringLiteral("click 1 40 350   # the form, left of the text panel"),
        QStringLiteral("down 1 %1        # tray slot 0").arg(point(slot0)),
        QStringLiteral("move %1").arg(point(cell(12).center())),
        QStringLiteral("up 1 %1").arg(point(cell(12).center())),
        QStringLiteral("up 3 %1").arg(point(cell(12).center())),
        QStringLiteral("check"),
    };

    // The right button that opened the text panel's menu stays down through two drags; the
    // first one's press closes the menu.
    QTest::newRow("two drags with the right button held that opened a context menu")
        << QStringList {
               QStringLiteral("down 3 %1").arg(point(TextPanel.center())),
               QStringLiteral("await popup"),
               QStringLiteral("drag 3 0 0 own"),
               QStringLiteral("drag 20 0 0 %1   # the text panel").arg(point(TextPanel.center())),
               QStringLiteral("check"),
           };

    // The player moves the window partly off the screen's left edge and plays on; the checks
    // read the window only once it is back.
    QTest::newRow("the window moved partly off the screen") << QStringList {
        QStringLiteral("window -230 204"),
        QStringLiteral("await off-screen"),
        QStringLiteral("drag 4 0 0 own"),
        QStringLiteral("check"),
    };

    // A middle click on the desktop opens the window manager's menu; a middle press in the
    // window closes it, and the window manager keeps that press, so the program sees the button
    // held without having seen it go down. A drag from a tray slot follows.
    const QPoint desktop = traySlot(0).topLeft() - QPoint(100, 100);
    QTest::newRow("drag with a button held that closed the window manager's menu") << QStringList {
        QStringLiteral("click 2 %1   # the desktop, up left of the window").arg(point(desktop)),
        QStringLiteral("await popup"),
        QStringLiteral("down 2 40 350   # the form, left of the text panel"),
        QStringLiteral("drag 16 0 0 own"),
        QStringLiteral("check"),
    };
}

void tst_Monkey::scripted()
{
    QFETCH(QStringList, script);
    QList<QList<Action>> batches;
    const QString wrong = parseScript(script, &batches);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QString failed = run(
        [&batches](int batch) -> std::optional<QList<Action>> {
            if (batch >= batches.size())
                return std::nullopt;
            return batches[batch];
        },
        QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString closed = m_window->close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
}

void tst_Monkey::monkey()
{
    const QString replay = qEnvironmentVariable("MOZARO_MONKEY_REPLAY");
    QString failed;
    if (!replay.isEmpty()) {
        QFile file(replay);
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text),
            qPrintable(QStringLiteral("cannot read %1").arg(replay)));
        QList<QList<Action>> batches;
        const QString wrong = parseScript(QString::fromUtf8(file.readAll()).split(u'\n'), &batches);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(replay, wrong)));
        std::fprintf(stderr, "monkey: replaying %lld batches of %s\n",
            static_cast<long long>(batches.size()), qPrintable(replay));
        failed = run(
            [&batches](int batch) -> std::optional<QList<Action>> {
                if (batch >= batches.size())
                    return std::nullopt;
                return batches[batch];
            },
            QStringLiteral("replay"));
    } else {
        bool given = false;
        const quint32 seed = qEnvironmentVariable("MOZARO_MONKEY_SEED").toUInt(&given);
        const quint32 used = given ? seed : std::random_device {}();
        bool timed = false;
        const int seconds = qEnvironmentVariableIntValue("MOZARO_MONKEY_SECONDS", &timed);
        const int budget = timed && seconds > 0 ? seconds : DefaultSeconds;
        std::fprintf(stderr,
            "monkey: MOZARO_MONKEY_SEED=%u MOZARO_MONKEY_SECONDS=%d (set these to play this "
            "run again)\n",
            used, budget);
        m_replayHint =
            QStringLiteral(", or the same random actions with MOZARO_MONKEY_SEED=%1").arg(used);
        m_log << QStringLiteral("# MOZARO_MONKEY_SEED=%1").arg(used);
        Dice dice(used);
        QElapsedTimer clock;
        clock.start();
        failed = run(
            [&](int) -> std::optional<QList<Action>> {
                if (clock.elapsed() >= qint64(budget) * 1000)
                    return std::nullopt;
                QList<Action> batch;
                const int length = dice.in(MinBatch, MaxBatch);
                for (int k = 0; k < length; ++k)
                    batch << randomAction(dice);
                batch << Action {};
                return batch;
            },
            QStringLiteral("seed-%1").arg(used));
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // After all that, the window still closes as a window manager closes it.
    const QString closed = m_window->close();
    QVERIFY2(closed.isEmpty(), qPrintable(closed));
}

QString tst_Monkey::run(
    const std::function<std::optional<QList<Action>>(int)> &next, const QString &name)
{
    int actions = 0;
    for (int batch = 0;; ++batch) {
        const std::optional<QList<Action>> planned = next(batch);
        if (!planned)
            break;
        m_batchStart = int(m_log.size());
        log(QStringLiteral("# batch %1").arg(batch + 1));
        QString problems;
        for (const Action &action : *planned) {
            if (action.kind == Action::Kind::Check) {
                log(format(action));
                problems = check(batch + 1);
                break;
            }
            QString note;
            const QString failed = perform(action, &note);
            log(note.isEmpty() ? format(action) : format(action) + QStringLiteral("   # ") + note);
            ++actions;
            if (!failed.isEmpty()) {
                problems = failed;
                break;
            }
        }
        if (!problems.isEmpty())
            return failureReport(batch + 1, problems, name);
    }
    std::fprintf(stderr, "monkey: %d actions played, every check passed\n", actions);
    return {};
}

void tst_Monkey::log(const QString &line)
{
    m_log << line;
}

QString tst_Monkey::failureReport(int batch, const QString &problems, const QString &name)
{
    // The whole log and the failing batch, each a file to play again.
    QString stem = name;
    for (QChar &c : stem) {
        if (!c.isLetterOrNumber())
            c = u'-';
    }
    const QString base = QDir::current().absoluteFilePath(QStringLiteral("monkey-") + stem);
    auto save = [](const QString &path, const QStringList &lines) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            file.write((lines.join(u'\n') + u'\n').toUtf8());
    };
    save(base + QStringLiteral(".log"), m_log);
    const QStringList failing = m_log.mid(m_batchStart);
    save(base + QStringLiteral("-batch.log"), failing);
    QGuiApplication::primaryScreen()->grabWindow(0).save(base + QStringLiteral(".png"));

    const qsizetype from = std::max<qsizetype>(0, m_log.size() - LogTail);
    std::fprintf(stderr, "monkey: the log%s:\n", from > 0 ? ", its last lines" : "");
    for (qsizetype k = from; k < m_log.size(); ++k)
        std::fprintf(stderr, "  %s\n", qPrintable(m_log[k]));
    std::fprintf(stderr, "monkey: batch %d failed: %s\n", batch, qPrintable(problems));
    return QStringLiteral("batch %1 failed: %2\nThe whole log is in %3.log, the failing batch "
                          "alone in %3-batch.log and the screen in %3.png; play one again with "
                          "MOZARO_MONKEY_REPLAY=FILE%4")
        .arg(batch)
        .arg(problems, base, m_replayHint);
}

QPoint tst_Monkey::screenPoint(QPoint inClient) const
{
    // The pointer stops at the screen's edges, as a mouse does.
    const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
    const QPoint p = m_window->clientArea().topLeft() + inClient;
    return { std::clamp(p.x(), screenArea.left(), screenArea.right()),
        std::clamp(p.y(), screenArea.top(), screenArea.bottom()) };
}

QString tst_Monkey::readBoard(const QImage &image, Board *board) const
{
    QStringList wrong;
    QList<int> slotPiece(Pieces, Unreadable);
    QList<bool> filled(Pieces, false);
    QList<int> slotOf(Pieces, -1);
    for (int j = 0; j < Pieces; ++j) {
        const QRect area = drawingArea(traySlot(j));
        const int n = m_tiles.pieceIn(image, area);
        if (n >= 0) {
            slotPiece[j] = n;
            if (slotOf[n] >= 0)
                wrong << QStringLiteral("piece %1 shows in tray slots %2 and %3")
                             .arg(n)
                             .arg(slotOf[n])
                             .arg(j);
            slotOf[n] = j;
        } else if (allOf(image, m_tiles.covered(area), FormBackground).isEmpty()) {
            slotPiece[j] = Bare;
        } else {
            wrong << QStringLiteral("tray slot %1 shows neither a piece nor an empty place (is "
                                    "a drag outline left over it?)")
                         .arg(j);
        }
    }
    for (int i = 0; i < Pieces; ++i) {
        const QRect area = drawingArea(cell(i));
        const int n = m_tiles.pieceIn(image, area);
        if (n == i) {
            filled[i] = true;
            if (slotOf[i] >= 0)
                wrong << QStringLiteral("piece %1 shows on its cell and in tray slot %2")
                             .arg(i)
                             .arg(slotOf[i]);
        } else if (n >= 0) {
            wrong << QStringLiteral("cell %1 holds the foreign piece %2").arg(i).arg(n);
        } else if (!allOf(image, m_tiles.covered(area), m_buttonFace).isEmpty()) {
            wrong << QStringLiteral("cell %1 is neither empty nor shows its piece").arg(i);
        }
    }
    if (wrong.isEmpty()) {
        QList<int> lost;
        for (int n = 0; n < Pieces; ++n) {
            if (!filled[n] && slotOf[n] < 0)
                lost << n;
        }
        if (!lost.isEmpty())
            wrong << QStringLiteral("pieces %1 are neither in a tray slot nor on their cells")
                         .arg(listed(lost));
    }
    if (board)
        *board = { slotPiece, filled };
    return wrong.join(QStringLiteral("; "));
}

QPoint tst_Monkey::randomPoint(Dice &dice) const
{
    const int where = dice.in(0, 99);
    const QRect client(QPoint(0, 0), ClientSize);
    QRect area;
    if (where < 15)
        area = traySlot(dice.in(0, Pieces - 1));
    else if (where < 30)
        area = cell(dice.in(0, Pieces - 1));
    else if (where < 45)
        area = TextPanel;
    else if (where < 50)
        area = ClearButton;
    else if (where < 72)
        area = client;
    else if (where < 88)
        area = client.adjusted(-AroundWindow, -AboveWindow, AroundWindow, AroundWindow);
    else
        area = QGuiApplication::primaryScreen()->geometry().translated(
            -m_window->clientArea().topLeft());
    return { dice.in(area.left(), area.right()), dice.in(area.top(), area.bottom()) };
}

int tst_Monkey::randomButton(Dice &dice) const
{
    const int b = dice.in(0, 9);
    return b < 5 ? 1 : b < 7 ? 2 : 3;
}

Action tst_Monkey::randomAction(Dice &dice) const
{
    using Kind = Action::Kind;
    Action a;
    const int what = dice.in(0, 99);
    if (what < 18) {
        a.kind = Kind::Move;
        a.at = randomPoint(dice);
    } else if (what < 56) {
        a.kind = what < 28 ? Kind::Down
            : what < 38    ? Kind::Up
            : what < 50    ? Kind::Click
                           : Kind::Double;
        a.button = randomButton(dice);
        // The right button goes often to the text panel, which opens its menu.
        a.at = a.button == 3 && dice.percent(50)
            ? QPoint(dice.in(TextPanel.left(), TextPanel.right()),
                dice.in(TextPanel.top(), TextPanel.bottom()))
            : randomPoint(dice);
    } else if (what < 58) {
        a.kind = Kind::Wheel;
        a.button = dice.percent(50) ? 4 : 5;
        a.at = randomPoint(dice);
    } else if (what < 70) {
        a.kind = Kind::Key;
        a.key = QString::fromLatin1(Keys[dice.in(0, int(std::size(Keys)) - 1)]);
    } else if (what < 88) {
        a.kind = Kind::Drag;
        a.slot = dice.in(0, Pieces - 1);
        a.offset = QPoint(
            dice.in(-BoxSize / 2 + 3, BoxSize / 2 - 3), dice.in(-BoxSize / 2 + 3, BoxSize / 2 - 3));
        a.ownCell = dice.percent(50);
        if (!a.ownCell)
            a.at = randomPoint(dice);
    } else if (what < 91) {
        a.kind = Kind::Clear;
    } else if (what < 92) {
        // Anywhere from wholly on the screen to mostly off it.
        const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
        a.kind = Kind::Window;
        a.at = QPoint(dice.in(screenArea.left() - ClientSize.width() / 2,
                          screenArea.right() - ClientSize.width() / 2),
            dice.in(screenArea.top() - ClientSize.height() / 2,
                screenArea.bottom() - ClientSize.height() / 2));
    } else {
        a.kind = Kind::Pause;
        a.ms = dice.in(0, MaxPauseMs);
    }
    return a;
}

QString tst_Monkey::perform(const Action &a, QString *note)
{
    using Kind = Action::Kind;
    auto at = [this](QPoint p) {
        const QPoint s = screenPoint(p);
        return QStringList { QStringLiteral("mousemove"), QString::number(s.x()),
            QString::number(s.y()) };
    };
    const QString button = QString::number(a.button);
    switch (a.kind) {
    case Kind::Move:
        return LiveWindow::xdotool(at(a.at));
    case Kind::Down:
        return LiveWindow::xdotool(at(a.at) + QStringList { QStringLiteral("mousedown"), button });
    case Kind::Up:
        return LiveWindow::xdotool(at(a.at) + QStringList { QStringLiteral("mouseup"), button });
    case Kind::Click:
    case Kind::Wheel:
        return LiveWindow::xdotool(at(a.at) + QStringList { QStringLiteral("click"), button });
    case Kind::Double:
        return LiveWindow::xdotool(at(a.at)
            + QStringList { QStringLiteral("click"), QStringLiteral("--repeat"),
                QStringLiteral("2"), QStringLiteral("--delay"), QString::number(DoubleClickDelayMs),
                button });
    case Kind::Key:
        return LiveWindow::xdotool({ QStringLiteral("key"), a.key });
    case Kind::Drag: {
        const QPoint from = traySlot(a.slot).center() + a.offset;
        QPoint to = a.at;
        if (a.ownCell) {
            // The cell of the piece the slot shows now; a slot that shows none goes to the
            // cell of its own number.
            const int piece = m_tiles.pieceIn(m_window->grab(), drawingArea(traySlot(a.slot)));
            to = cell(piece >= 0 ? piece : a.slot).center();
            *note = piece >= 0
                ? QStringLiteral("piece %1 onto cell %1").arg(piece)
                : QStringLiteral("the slot shows no piece; onto cell %1").arg(a.slot);
        }
        QStringList args = at(from) << QStringLiteral("mousedown") << QStringLiteral("1");
        for (int step = 1; step <= DragSteps; ++step)
            args << at(from + (to - from) * step / DragSteps);
        args << QStringLiteral("mouseup") << QStringLiteral("1");
        return LiveWindow::xdotool(args);
    }
    case Kind::Clear:
        return LiveWindow::xdotool(at(ClearButton.center())
            + QStringList { QStringLiteral("click"), QStringLiteral("1") });
    case Kind::Window:
        return m_window->moveTo(a.at);
    case Kind::Pause:
        QThread::msleep(static_cast<unsigned long>(a.ms));
        return {};
    case Kind::Await: {
        const bool popup = a.awaited == QLatin1String("popup");
        const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
        const QDeadlineTimer deadline(LiveWindow::PatienceMs);
        while (
            popup ? LiveWindow::popups().isEmpty() : screenArea.contains(m_window->frameArea())) {
            if (deadline.hasExpired()) {
                return (popup ? QStringLiteral("no menu opened within %1 ms")
                              : QStringLiteral("the window stayed on the screen for %1 ms"))
                    .arg(LiveWindow::PatienceMs);
            }
            QThread::msleep(PollMs);
        }
        return {};
    }
    case Kind::Check:
        break;
    }
    return {};
}

QString tst_Monkey::check(int batch)
{
    // Every button up wherever the pointer is, as a player lets go of the mouse, then Escape for
    // any menu, and the pointer out of the way.
    if (const QString failed = LiveWindow::xdotool(
            { QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("mouseup"),
                QStringLiteral("2"), QStringLiteral("mouseup"), QStringLiteral("3") });
        !failed.isEmpty())
        return failed;
    if (const QString open = closeMenus(); !open.isEmpty())
        return open;
    if (const QString dead = checkAlive(); !dead.isEmpty())
        return QStringLiteral("(a) ") + dead;
    // The player may have left the window partly off the screen, where the X
    // server keeps none of its pixels; it comes back before anything is read.
    QString movedFrom;
    if (const QString off = m_window->bringOnScreen(&movedFrom); !off.isEmpty())
        return QStringLiteral("(a) ") + off;
    if (!movedFrom.isEmpty())
        log(QStringLiteral("# the window's frame stood at %1, partly off the screen; moved back")
                .arg(movedFrom));
    // The program has read all the input (it answered the ping); what it paints for it is on
    // the screen once two grabs in a row are the same. A blinking text cursor only delays that.
    m_window->waitUntilSteady();

    // The rest goes on after a problem, so that the report says all that is wrong.
    QStringList problems;
    Board board;
    const QString broken =
        m_window->waitUntil([&](const QImage &image) { return readBoard(image, &board); });
    if (!broken.isEmpty())
        problems << QStringLiteral("(b) the board breaks the rules: ") + broken;
    if (const QString refused = checkCorrectDrop(batch); !refused.isEmpty())
        problems << QStringLiteral("(c) ") + refused;
    if (const QString stale = checkClearDeals(); !stale.isEmpty())
        problems << QStringLiteral("(d) ") + stale;
    if (problems.isEmpty()) {
        if (const QString dead = checkAlive(); !dead.isEmpty())
            problems << QStringLiteral("(a) ") + dead;
    }
    return problems.join(QStringLiteral("; "));
}

QString tst_Monkey::closeMenus() const
{
    for (int tries = 0; tries < EscapeTries; ++tries) {
        if (const QString failed =
                LiveWindow::xdotool({ QStringLiteral("key"), QStringLiteral("Escape"),
                    QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0") });
            !failed.isEmpty())
            return failed;
        const QDeadlineTimer deadline(EscapePatienceMs);
        while (!LiveWindow::popups().isEmpty() && !deadline.hasExpired())
            QThread::msleep(PollMs);
        if (LiveWindow::popups().isEmpty())
            return {};
    }
    QStringList open;
    for (const QRect &popup : LiveWindow::popups()) {
        open << QStringLiteral("%1×%2 at (%3, %4)")
                    .arg(popup.width())
                    .arg(popup.height())
                    .arg(popup.x())
                    .arg(popup.y());
    }
    return QStringLiteral("menus stay open after Escape %1 times: %2")
        .arg(EscapeTries)
        .arg(open.join(QStringLiteral(", ")));
}

QString tst_Monkey::checkAlive() const
{
    QProcess &program = m_window->process();
    if (program.state() != QProcess::Running) {
        return QStringLiteral("the program has ended, with %1 status %2")
            .arg(program.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit")
                                                              : QStringLiteral("crash"))
            .arg(program.exitCode());
    }
    if (m_windowManager.state() != QProcess::Running)
        return QStringLiteral("the window manager has ended");
    if (const QString deaf = m_window->ping(); !deaf.isEmpty())
        return deaf;

    // What the program wrote to its standard error is passed on; a line of its own is an error
    // it reported, which also shows a message box.
    QCoreApplication::processEvents();
    const QStringList written =
        QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QStringList reported;
    for (const QString &line : written) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
        if (line.startsWith(QLatin1String("mozaro:")))
            reported << line;
    }
    if (!reported.isEmpty())
        return QStringLiteral("the program reported: ") + reported.join(QStringLiteral(" / "));
    if (const QString hidden = m_window->mapped(); !hidden.isEmpty())
        return QStringLiteral("the program's window: ") + hidden;
    const QRect before = m_window->clientArea();
    if (const QString lost = m_window->locate(); !lost.isEmpty())
        return lost;
    // The player may move the window; its size stays as designed.
    if (m_window->clientArea().size() != before.size()) {
        return QStringLiteral("the window's client area went from %1 × %2 to %3 × %4")
            .arg(before.width())
            .arg(before.height())
            .arg(m_window->clientArea().width())
            .arg(m_window->clientArea().height());
    }
    if (m_window->clientArea() != before) {
        std::fprintf(stderr, "monkey: the window was moved from (%d, %d) to (%d, %d)\n", before.x(),
            before.y(), m_window->clientArea().x(), m_window->clientArea().y());
    }

    // The program shows its one window: a message box would be another.
    QString others;
    const QDeadlineTimer deadline(LiveWindow::PatienceMs);
    for (;;) {
        QString found;
        LiveWindow::xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(program.processId()) },
            &found);
        QStringList titles;
        for (const QString &id : found.split(u'\n', Qt::SkipEmptyParts)) {
            if (id.trimmed() == m_window->windowId())
                continue;
            QString title;
            LiveWindow::xdotool({ QStringLiteral("getwindowname"), id.trimmed() }, &title);
            titles << QStringLiteral("\"%1\"").arg(title.trimmed());
        }
        others = titles.join(QStringLiteral(", "));
        if (others.isEmpty() || deadline.hasExpired())
            break;
        QThread::msleep(PollMs);
    }
    if (!others.isEmpty())
        return QStringLiteral("the program shows another window: ") + others;
    return {};
}

QString tst_Monkey::checkCorrectDrop(int batch)
{
    Board board;
    readBoard(m_window->grab(), &board);
    // A slot that shows its piece, from a different slot each batch.
    int slot = -1;
    for (int k = 0; k < Pieces && slot < 0; ++k) {
        const int j = (batch * 7 + k) % Pieces;
        if (board.slotPiece[j] >= 0 && !board.filled[board.slotPiece[j]])
            slot = j;
    }
    if (slot < 0) {
        log(QStringLiteral("# no tray slot shows a piece to drop"));
        return {};
    }
    const int piece = board.slotPiece[slot];
    log(QStringLiteral("# check: tray slot %1 (piece %2) onto cell %2").arg(slot).arg(piece));
    // While the button is held over the cell, the drag's outline lies over it; then the drop.
    const QImage before = m_window->grab();
    if (const QString failed = m_window->press(traySlot(slot).center(), cell(piece).center());
        !failed.isEmpty())
        return failed;
    const QString dragging = m_window->waitUntil([&](const QImage &image) {
        return image.copy(cell(piece)) != before.copy(cell(piece))
            ? QString()
            : QStringLiteral("no drag outline over the cell while the button is held");
    });
    if (const QString failed = m_window->release(); !failed.isEmpty())
        return failed;
    const QString refused = m_window->waitUntil([&](const QImage &image) {
        QStringList wrong;
        if (!m_tiles.shows(image, drawingArea(cell(piece)), piece))
            wrong << QStringLiteral("cell %1 does not show it").arg(piece);
        if (!allOf(image, m_tiles.covered(drawingArea(traySlot(slot))), FormBackground).isEmpty())
            wrong << QStringLiteral("the slot has not emptied");
        return wrong.join(QStringLiteral(", "));
    });
    if (refused.isEmpty())
        return {};
    return QStringLiteral("a correct drop is refused: tray slot %1 (piece %2) dragged onto cell "
                          "%2, %3, and after %4 ms %5 (%6)")
        .arg(slot)
        .arg(piece)
        .arg(dragging.isEmpty() ? QStringLiteral("its outline over the cell") : dragging)
        .arg(LiveWindow::PatienceMs)
        .arg(refused, focus());
}

QString tst_Monkey::focus() const
{
    QString active;
    QString focused;
    LiveWindow::xdotool({ QStringLiteral("getactivewindow") }, &active);
    LiveWindow::xdotool({ QStringLiteral("getwindowfocus") }, &focused);
    auto whose = [this](const QString &id) {
        return id.trimmed() == m_window->windowId() ? QStringLiteral("the program's window")
            : id.trimmed().isEmpty()                ? QStringLiteral("none")
                                                    : QStringLiteral("window ") + id.trimmed();
    };
    return QStringLiteral("the active window is %1, the keyboard focus in %2")
        .arg(whose(active), whose(focused));
}

QString tst_Monkey::checkClearDeals()
{
    log(QStringLiteral("# check: clear"));
    // A full tray before the click must change to show that a new deal came: the same deal
    // again has a chance of 1 in 30!.
    Board before;
    readBoard(m_window->grab(), &before);
    if (const QString failed = m_window->click(ClearButton.center()); !failed.isEmpty())
        return failed;
    QList<int> deal;
    const QString stale = m_window->waitUntil([&](const QImage &image) {
        Board board;
        if (const QString wrong = readBoard(image, &board); !wrong.isEmpty())
            return wrong;
        if (board.slotPiece == before.slotPiece)
            return QStringLiteral("the tray shows the deal it showed before");
        const qsizetype empty = board.filled.count(false);
        const qsizetype shown = Pieces - board.slotPiece.count(Bare);
        if (empty != Pieces || shown != Pieces) {
            return QStringLiteral("%1 cells are empty and %2 tray slots show pieces")
                .arg(empty)
                .arg(shown);
        }
        if (!allOf(image, TextArea, PanelPaper).isEmpty())
            return QStringLiteral("the text panel is not blank");
        deal = board.slotPiece;
        return QString();
    });
    if (!stale.isEmpty()) {
        return QStringLiteral("the clear button does not deal anew: after %1 ms %2")
            .arg(LiveWindow::PatienceMs)
            .arg(stale);
    }
    m_deal = deal;
    log(QStringLiteral("# deal, slot by slot: ") + listed(m_deal));
    return {};
}

QTEST_MAIN(tst_Monkey)

#include "tst_monkey.moc"
