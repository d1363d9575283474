// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The built program given a picture of the player's own, each way a player gives one, checked
// on the screen: a file that gives no picture, named on the command line,
// brings up the program's message over the game, which plays on with the built-in picture; a
// file chosen by keys alone in the program's file chooser, which starts in the pictures folder
// of the player's settings, becomes the picture of a new deal, and nothing is written into the
// player's home; a file dragged from another program and dropped on the window likewise, while
// the address of a picture elsewhere brings the program's message.
//
// Each function starts a program of its own; they may run alone, by name. The display is an X
// server (the default; the test runs in it on the xcb platform) or, with
// MOZARO_E2E_DISPLAY=wayland, the sway session that sway_session.sh starts, where only the drop
// is played: the program and the drag source on Qt's native Wayland platform, driven by the
// test's own input client (MOZARO_WAYLAND_INPUT).

#include "tests/e2e/live_window.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/wayland_window.h"
#include "tests/window_layout.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

namespace {

using namespace screenchecks;
using namespace windowlayout;

// Two of Debian's desktop pictures (package desktop-base): a progressive JPEG and a PNG.
const char *const DesktopJpeg = "/usr/share/desktop-base/joy-theme/login/sddm-preview.jpg";
const char *const DesktopPng = "/usr/share/desktop-base/softwaves-theme/grub/grub-16x9.png";
// The title of the program's messages, and how the title of its file chooser begins.
const char *const MessageTitle = "Mozaro";
const char16_t *const ChooserTitle = u"Отваряне на картина";
// A line the program writes to its standard error is short, whatever the file's name.
constexpr int MaxLineBytes = 200;
constexpr int PollMs = 40;
constexpr int DragSteps = 6;

// What stands in a folder under the name given to the program.
enum class BadFile { Missing, Folder, TextNamedJpeg, JpegCutShort, Fifo };

// Every file and folder below a folder, hidden ones too, with its kind, size and time of last
// change, one a line: two listings differ when anything was written there.
QStringList listing(const QString &folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(info.filePath().mid(folder.size()),
                         info.isDir() ? QStringLiteral("folder") : QStringLiteral("file"))
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // The folder itself changes when an entry is made and taken away again.
    lines << QStringLiteral("/ %1").arg(QFileInfo(folder).lastModified().toMSecsSinceEpoch());
    lines.sort();
    return lines;
}

// The program's windows on the screen now, by their X ids, but for the one given.
QStringList otherWindows(LiveWindow &window)
{
    QString found;
    // xdotool ends with status 1 when it finds nothing.
    LiveWindow::xdotool(
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(window.process().processId()) },
        &found);
    QStringList ids = found.split(u'\n', Qt::SkipEmptyParts);
    ids.removeAll(window.windowId());
    return ids;
}

QString titleOf(const QString &id)
{
    QString name;
    LiveWindow::xdotool({ QStringLiteral("getwindowname"), id }, &name);
    return name.trimmed();
}

// The window that the program shows besides its game window and whose title begins with
// title; waits for it.
QString awaitDialog(LiveWindow &window, const QString &title, QString *id)
{
    const QDeadlineTimer deadline(ProgramWindow::PatienceMs);
    QStringList others;
    for (;;) {
        others = otherWindows(window);
        if (others.size() == 1 && titleOf(others.first()).startsWith(title)) {
            *id = others.first();
            return {};
        }
        if (deadline.hasExpired())
            break;
        QTest::qWait(PollMs);
    }
    QStringList shown;
    for (const QString &other : others)
        shown << QStringLiteral("\"%1\"").arg(titleOf(other));
    return QStringLiteral("no window titled \"%1…\" came besides the game's within %2 ms; "
                          "the program shows: %3")
        .arg(title)
        .arg(ProgramWindow::PatienceMs)
        .arg(shown.isEmpty() ? QStringLiteral("no other window") : shown.join(u' '));
}

QString awaitNoDialog(LiveWindow &window)
{
    const QDeadlineTimer deadline(ProgramWindow::PatienceMs);
    while (!otherWindows(window).isEmpty()) {
        if (deadline.hasExpired())
            return QStringLiteral("a window besides the game's stays open");
        QTest::qWait(PollMs);
    }
    return {};
}

// The window of an X id whose parent is the root, in screen coordinates.
QRect geometryOf(const QString &id)
{
    QString shell;
    LiveWindow::xdotool(
        { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id }, &shell);
    int values[4] = { 0, 0, 0, 0 };
    const char *const keys[4] = { "X=", "Y=", "WIDTH=", "HEIGHT=" };
    for (const QString &line : shell.split(u'\n', Qt::SkipEmptyParts)) {
        for (int k = 0; k < 4; ++k) {
            if (line.startsWith(QLatin1String(keys[k])))
                values[k] = line.mid(qstrlen(keys[k])).toInt();
        }
    }
    return { values[0], values[1], values[2], values[3] };
}

// Gives a window the keyboard's focus, as a window manager does when it maps a dialog, and
// presses keys there.
QString keysTo(const QString &id, const QStringList &keys)
{
    if (const QString failed =
            LiveWindow::xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id });
        !failed.isEmpty())
        return failed;
    return LiveWindow::xdotool(
        QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("12") }
        + keys);
}

} // namespace

Q_DECLARE_METATYPE(BadFile)

class tst_PictureWays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void badFileAtStartLeavesTheBuiltInPicture_data();
    void badFileAtStartLeavesTheBuiltInPicture();
    void fileChosenByKeysIsDealt();
    void addressDroppedFromAnotherProgram_data();
    void addressDroppedFromAnotherProgram();

private:
    // Starts the program with arguments and waits for its first frame: the tray full of the
    // pieces of tiles, each once.
    QString startProgram(const QStringList &arguments, const PieceTiles &tiles);
    // Waits until the tray shows a deal of the pieces of tiles and the board is empty.
    QString awaitDeal(const PieceTiles &tiles);
    // Waits until the drag source's window is shown, out of the game's way, and reads where.
    QString locateSource(QProcess &source, QRect *area);
    // The game plays on: drags the first tray slot onto its piece's cell and waits until the
    // cell shows it. Then closes the window, and gives the lines of the program's standard
    // error in lines.
    QString playOneAndClose(const PieceTiles &tiles, QStringList *lines);

    QString m_program;
    PieceTiles m_builtIn;
    PieceTiles m_desktopJpeg;
    PieceTiles m_desktopPng;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<ProgramWindow> m_window;
    // The same window on X, or null on Wayland.
    LiveWindow *m_live = nullptr;
    bool m_wayland = false;
    QList<int> m_deal;
};

void tst_PictureWays::initTestCase()
{
    m_program = qEnvironmentVariable("MOZARO_PROGRAM");
    QVERIFY2(!m_program.isEmpty(), "MOZARO_PROGRAM must name the built mozaro program");
    m_wayland = qEnvironmentVariable("MOZARO_E2E_DISPLAY") == QLatin1String("wayland");
    if (m_wayland) {
        QVERIFY2(!qEnvironmentVariable("MOZARO_WAYLAND_INPUT").isEmpty(),
            "MOZARO_WAYLAND_INPUT must name the built input client");
    } else {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
            "the test must run on the xcb platform (QT_QPA_PLATFORM=xcb) inside an X server");
        QVERIFY2(!LiveWindow::installed(QStringLiteral("xdotool")).isEmpty(),
            "xdotool is not installed; scripts/setup.sh installs it");
    }
    QString wrong = m_builtIn.load();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    for (const auto &[path, tiles] :
        { std::pair { DesktopJpeg, &m_desktopJpeg }, std::pair { DesktopPng, &m_desktopPng } }) {
        QImage picture;
        wrong = playersPicture(QString::fromLatin1(path), &picture);
        QVERIFY2(wrong.isEmpty(),
            qPrintable(
                wrong + QStringLiteral(" (package desktop-base; scripts/setup.sh installs it)")));
        wrong = tiles->load(picture);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

void tst_PictureWays::init()
{
    if (m_wayland) {
        m_window = std::make_unique<WaylandWindow>(
            m_program, qEnvironmentVariable("MOZARO_WAYLAND_INPUT"));
        return;
    }
    // A runtime folder of the program's own, as a desktop session gives one: then Qt has
    // nothing to say on the standard error, and every line there is the program's.
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    QVERIFY(QFile::setPermissions(
        m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    auto live = std::make_unique<LiveWindow>(m_program);
    live->setProgramVariable(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    m_live = live.get();
    m_window = std::move(live);
}

void tst_PictureWays::cleanup()
{
    m_live = nullptr;
    m_window.reset();
    m_runtime.reset();
}

void tst_PictureWays::badFileAtStartLeavesTheBuiltInPicture_data()
{
    QTest::addColumn<BadFile>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file that is not there")
        << BadFile::Missing << QStringLiteral("missing.jpg") << QStringLiteral("no such file");
    QTest::newRow("a folder") << BadFile::Folder << QStringLiteral("Картини")
                              << QStringLiteral("not a regular file");
    QTest::newRow("text named .jpg") << BadFile::TextNamedJpeg << QStringLiteral("notes.jpg")
                                     << QStringLiteral("not a picture in a known format");
    QTest::newRow("a progressive JPEG cut short")
        << BadFile::JpegCutShort << QStringLiteral("half.jpg")
        << QStringLiteral("damaged or cut short");
    QTest::newRow("a FIFO, which nothing writes")
        << BadFile::Fifo << QStringLiteral("pipe.png") << QStringLiteral("not a regular file");
}

void tst_PictureWays::badFileAtStartLeavesTheBuiltInPicture()
{
    QFETCH(BadFile, kind);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (!m_live)
        QSKIP("the program's message is found by its X window");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    switch (kind) {
    case BadFile::Missing:
        break;
    case BadFile::Folder:
        QVERIFY(QDir(folder.path()).mkdir(name));
        break;
    case BadFile::TextNamedJpeg: {
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Not a picture: a note about one.\n");
        break;
    }
    case BadFile::JpegCutShort: {
        QFile whole(QString::fromLatin1(DesktopJpeg));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile half(path);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(bytes.left(bytes.size() / 2));
        break;
    }
    case BadFile::Fifo:
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        break;
    }

    m_window->setArguments({ path });
    const QString started = m_window->start(QProcess::ForwardedOutputChannel);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    // The message stands over the game, painted, for the game's window.
    QString box;
    const QString missing = awaitDialog(*m_live, QString::fromLatin1(MessageTitle), &box);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), box, QStringLiteral("WM_TRANSIENT_FOR") });
    QVERIFY2(xprop.waitForFinished(ProgramWindow::PatienceMs),
        "xprop did not finish (package x11-utils)");
    const QString transient = QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
    QVERIFY2(transient.endsWith(QStringLiteral("0x%1").arg(m_live->windowId().toULong(), 0, 16)),
        qPrintable(QStringLiteral("the message is not for the game's window: %1").arg(transient)));
    const QRect boxArea = geometryOf(box);
    QVERIFY2(!boxArea.isEmpty(), "the message has no size");

    // Beside the message the tray shows pieces of the built-in picture, each once.
    const QRect client = m_window->clientArea();
    QList<int> uncovered;
    for (int j = 0; j < Pieces; ++j) {
        if (!traySlot(j).translated(client.topLeft()).intersects(boxArea))
            uncovered << j;
    }
    QVERIFY2(!uncovered.isEmpty(), "the message covers the whole tray");
    const QString beside = m_window->waitUntil([&](const QImage &image) {
        const QImage shown = m_window->grabScreen().copy(boxArea);
        if (allOf(shown, shown.rect(), shown.pixel(0, 0)).isEmpty())
            return QStringLiteral("the message's window is one colour");
        QList<int> seen;
        for (int j : uncovered) {
            const int piece = m_builtIn.pieceIn(image, drawingArea(traySlot(j)));
            if (piece < 0 || seen.contains(piece)) {
                return QStringLiteral("beside the message, tray slot %1 shows no piece of the "
                                      "built-in picture, or one shown before")
                    .arg(j);
            }
            seen << piece;
        }
        return QString();
    });
    QVERIFY2(beside.isEmpty(), qPrintable(beside));

    // Return closes the message, and the game plays on.
    const QString pressed = keysTo(box, { QStringLiteral("Return") });
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    const QString stays = awaitNoDialog(*m_live);
    QVERIFY2(stays.isEmpty(), qPrintable(stays));
    const QString dealt = awaitDeal(m_builtIn);
    QVERIFY2(dealt.isEmpty(), qPrintable(dealt));
    QStringList lines;
    const QString ended = playOneAndClose(m_builtIn, &lines);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    QCOMPARE(lines, QStringList { QStringLiteral("mozaro: '%1': %2").arg(name, reason) });
    QVERIFY2(lines.first().toUtf8().size() < MaxLineBytes, qPrintable(lines.first()));
}

void tst_PictureWays::fileChosenByKeysIsDealt()
{
    if (!m_live)
        QSKIP("the program's file chooser is found by its X window");
    // A home of the player's own, whose settings name a pictures folder that holds the file.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString pictures = home.filePath(QStringLiteral("Снимки"));
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
    QVERIFY(QFile::copy(QString::fromLatin1(DesktopJpeg), pictures + QStringLiteral("/joy.jpg")));
    QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Снимки\"\n");
    dirs.close();
    // The desktop picture, the folder besides it and the home folder itself: something to
    // tell a listing apart by.
    const QStringList before = listing(home.path());
    QVERIFY(before.size() >= 4);
    m_live->setProgramVariable(QStringLiteral("HOME"), home.path());
    m_live->setProgramVariable(
        QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));

    const QString started = startProgram({}, m_builtIn);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QString pressed = m_window->keys({ QStringLiteral("ctrl+o") });
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    QString chooser;
    const QString missing = awaitDialog(*m_live, QString::fromUtf16(ChooserTitle), &chooser);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    // The name alone finds the file: the chooser is in the pictures folder.
    pressed = keysTo(chooser,
        { QStringLiteral("j"), QStringLiteral("o"), QStringLiteral("y"), QStringLiteral("period"),
            QStringLiteral("j"), QStringLiteral("p"), QStringLiteral("g"),
            QStringLiteral("Return") });
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    const QString stays = awaitNoDialog(*m_live);
    QVERIFY2(stays.isEmpty(), qPrintable(stays));
    const QString dealt = awaitDeal(m_desktopJpeg);
    QVERIFY2(
        dealt.isEmpty(), qPrintable(QStringLiteral("after the file was chosen: %1").arg(dealt)));
    QStringList lines;
    const QString ended = playOneAndClose(m_desktopJpeg, &lines);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    QCOMPARE(lines, QStringList());
    QCOMPARE(listing(home.path()), before);
}

void tst_PictureWays::addressDroppedFromAnotherProgram_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("dealt");
    QTest::addColumn<QString>("line");
    QTest::newRow("the address of a file deals its picture")
        << QUrl::fromLocalFile(QString::fromLatin1(DesktopPng)).toString() << true << QString();
    // The address of a picture on the web: the program reads no network.
    const QString web = QStringLiteral("https://www.example.org/grub-16x9.png");
    QTest::newRow("a web address is refused")
        << web << false << QStringLiteral("mozaro: '%1': not a file of this computer").arg(web);
}

void tst_PictureWays::addressDroppedFromAnotherProgram()
{
    QFETCH(QString, address);
    QFETCH(bool, dealt);
    QFETCH(QString, line);
    if (!dealt && !m_live)
        QSKIP("the program's message is found by its X window");
    const QString started = startProgram({}, m_builtIn);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    QProcess source;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (m_wayland) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.remove(QStringLiteral("DISPLAY"));
    }
    source.setProcessEnvironment(environment);
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source.start(qEnvironmentVariable("MOZARO_DRAG_SOURCE"), { address });
    QVERIFY2(source.waitForStarted(ProgramWindow::PatienceMs),
        "MOZARO_DRAG_SOURCE must name the built drag source");
    QRect area;
    const QString unseen = locateSource(source, &area);
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen));
    const QPoint origin = m_window->clientArea().topLeft();
    const QPoint from = area.center() - origin;
    const QPoint to = cell(12).center();

    // Pressed on the source and moved over the game until the game takes the drag.
    QString failed = m_window->buttonDown(1, from);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QString said;
    const QDeadlineTimer deadline(ProgramWindow::PatienceMs);
    for (int step = 1; !said.contains(QLatin1String("accepted")) && !deadline.hasExpired();
         ++step) {
        const QPoint at =
            step < DragSteps ? from + (to - from) * step / DragSteps : to + QPoint(step % 2, 0);
        failed = m_window->pointTo(at);
        if (!failed.isEmpty())
            break;
        source.waitForReadyRead(PollMs);
        said += QString::fromUtf8(source.readAll());
    }
    QString released = m_window->buttonUp(1, to);
    if (released.isEmpty())
        released = m_window->park();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(released.isEmpty(), qPrintable(released));
    QVERIFY2(said.contains(QLatin1String("accepted")),
        qPrintable(QStringLiteral("the game did not take the drag: %1").arg(said)));
    const QDeadlineTimer served(ProgramWindow::PatienceMs);
    while (!said.contains(QLatin1String("dropped")) && !served.hasExpired()) {
        source.waitForReadyRead(PollMs);
        said += QString::fromUtf8(source.readAll());
    }
    QVERIFY2(said.contains(QLatin1String("dropped copy")), qPrintable(said));

    // The source serves the dropped data after the drop, so it ends only once the game has it.
    // A refused address brings the program's message, and the deal stays as it was.
    const QList<int> before = m_deal;
    QString shown;
    if (dealt) {
        shown = awaitDeal(m_desktopPng);
    } else {
        QString box;
        shown = awaitDialog(*m_live, QString::fromLatin1(MessageTitle), &box);
        if (shown.isEmpty())
            shown = keysTo(box, { QStringLiteral("Return") });
        if (shown.isEmpty())
            shown = awaitNoDialog(*m_live);
        if (shown.isEmpty())
            shown = awaitDeal(m_builtIn);
    }
    source.closeWriteChannel();
    QVERIFY(source.waitForFinished(ProgramWindow::PatienceMs));
    QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("after the drop: %1").arg(shown)));
    if (!dealt)
        QCOMPARE(m_deal, before);
    QStringList lines;
    const QString ended = playOneAndClose(dealt ? m_desktopPng : m_builtIn, &lines);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    QCOMPARE(lines, line.isEmpty() ? QStringList() : QStringList { line });
}

QString tst_PictureWays::locateSource(QProcess &source, QRect *area)
{
    if (m_live) {
        QString found;
        if (const QString unseen =
                LiveWindow::xdotool({ QStringLiteral("search"), QStringLiteral("--sync"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("^mozaro drag source$") },
                    &found);
            !unseen.isEmpty())
            return unseen;
        // Without a window manager it stands where it asks to, in the screen's top left corner.
        *area = geometryOf(found.trimmed());
        return {};
    }
    // Sway floats a window of a fixed size over the middle of the screen, over the game; it is
    // moved to the screen's top left corner.
    const QString criteria = QStringLiteral("[pid=%1]").arg(source.processId());
    const QDeadlineTimer deadline(ProgramWindow::StartPatienceMs);
    QString wrong;
    do {
        wrong = WaylandWindow::swaymsg(
            { criteria, QStringLiteral("floating"), QStringLiteral("enable,"),
                QStringLiteral("move"), QStringLiteral("absolute"), QStringLiteral("position"),
                QStringLiteral("0"), QStringLiteral("0") },
            nullptr);
        if (wrong.isEmpty())
            wrong = WaylandWindow::windowArea(source.processId(), area);
        if (wrong.isEmpty() && area->intersects(m_window->clientArea()))
            wrong = QStringLiteral("the drag source's window lies over the game's");
        if (!wrong.isEmpty())
            QTest::qWait(PollMs);
    } while (!wrong.isEmpty() && !deadline.hasExpired());
    return wrong;
}

QString tst_PictureWays::startProgram(const QStringList &arguments, const PieceTiles &tiles)
{
    m_window->setArguments(arguments);
    if (const QString failed = m_window->start(QProcess::ForwardedOutputChannel); !failed.isEmpty())
        return failed;
    const QString unpainted = m_window->waitUntil(
        [&](const QImage &image) {
            const QString wrong = image.size() == ClientSize
                ? tiles.readTray(image, &m_deal)
                : QStringLiteral("the grab has the wrong size");
            if (!wrong.isEmpty())
                m_window->locate();
            return wrong;
        },
        nullptr, ProgramWindow::StartPatienceMs);
    if (!unpainted.isEmpty())
        return QStringLiteral("the window's first frame: %1").arg(unpainted);
    return {};
}

QString tst_PictureWays::awaitDeal(const PieceTiles &tiles)
{
    return m_window->waitUntil([&](const QImage &image) {
        if (const QString wrong = tiles.readTray(image, &m_deal); !wrong.isEmpty())
            return wrong;
        // An empty cell shows the plain face of a button, the same in every cell.
        const QRgb face = image.pixel(drawingArea(cell(0)).topLeft());
        if (face == FormBackground)
            return QStringLiteral("cell 0 shows the window's background");
        for (int i = 0; i < Pieces; ++i) {
            if (const QString wrong = allOf(image, drawingArea(cell(i)), face); !wrong.isEmpty())
                return QStringLiteral("cell %1 is not empty: %2").arg(i).arg(wrong);
        }
        return QString();
    });
}

QString tst_PictureWays::playOneAndClose(const PieceTiles &tiles, QStringList *lines)
{
    const int piece = m_deal[0];
    QString failed = m_window->drag(traySlot(0).center(), cell(piece).center());
    if (failed.isEmpty()) {
        failed = m_window->waitUntil([&](const QImage &image) {
            if (!tiles.shows(image, drawingArea(cell(piece)), piece))
                return QStringLiteral("cell %1 does not show piece %1").arg(piece);
            return allOf(image, tiles.covered(drawingArea(traySlot(0))), FormBackground);
        });
    }
    if (!failed.isEmpty())
        failed =
            QStringLiteral("after tray slot 0 (piece %1) on cell %1: %2").arg(piece).arg(failed);
    const QString closed = m_window->close();
    *lines = QString::fromUtf8(m_window->process().readAllStandardError())
                 .split(u'\n', Qt::SkipEmptyParts);
    return failed.isEmpty() ? closed : failed;
}

QTEST_MAIN(tst_PictureWays)

#include "tst_picture_ways.moc"
