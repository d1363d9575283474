// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/e2e/wayland_window.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Drives one program's window in a sway session from outside the program. Calls for input become
// text commands that go one at a time to the input client's process, while questions about the
// window and the screen each run swaymsg or grim once and parse what it prints. start has to come
// first, because it reads the screen's rectangle, brings up the input client and the program, and
// polls locate until the window shows. locate stores the view's id and client area, on which the
// later pointer moves, grabs and sway commands rest. Nearly all methods answer with an empty
// string for success and a message for failure.
constexpr int PollMs = 40;
constexpr int DragSteps = 4;

// The first node of sway's tree, depth first through tiled and floating children, for which
// found holds.
QJsonObject findNode(const QJsonObject &node, const std::function<bool(const QJsonObject &)> &found)
{
    // A node is tested before its children, and tiled children before floating ones, so an outer
    // match wins over one inside it. An empty object stands for "nothing found", and the recursion
    // below relies on that to go on to the next child.
    if (found(node))
        return node;
    for (const char *children : { "nodes", "floating_nodes" }) {
        for (const QJsonValue &child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject hit = findNode(child.toObject(), found);
            if (!hit.isEmpty())
                return hit;
        }
    }
    return {};
}

// A missing or non-object value gives zeros, thus an empty rectangle at 0,0 and no error.
QRect rectOf(const QJsonValue &value)
{
    const QJsonObject rect = value.toObject();
    return { rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
        rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt() };
}

// Runs a program of the session with args and waits for it; its standard output goes to output.
QString run(const QString &name, const char *package, const QStringList &args, QByteArray *output)
{
    // Looking the program up first lets a missing one be told apart from one that fails, with the
    // package to install in the message.
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty()) {
        return QStringLiteral("%1 is not installed (Debian package %2); scripts/setup.sh "
                              "installs it")
            .arg(name, QLatin1String(package));
    }
    QProcess process;
    process.start(tool, args);
    // waitForFinished also returns false when the program could not be started, so that case is
    // reported as "did not finish" too.
    if (!process.waitForFinished(ProgramWindow::PatienceMs)) {
        process.kill();
        // The killed process is waited for, so that the QProcess is not destroyed while its child
        // still runs.
        process.waitForFinished();
        return QStringLiteral("%1 %2 did not finish").arg(name, args.join(u' '));
    }
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, hence both checks. output has been
    // filled by now, so after a failure it may hold partial text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QStringLiteral("%1 %2 failed: %3")
            .arg(name, args.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()));
    }
    return {};
}

} // namespace

WaylandWindow::WaylandWindow(QString program, QString inputClient)
    : m_program(std::move(program)), m_inputClient(std::move(inputClient))
{
}

// The program is stopped while the input client is still there. Closing the client's standard
// input then gives it the end of its commands, and it is killed only if it has not ended within
// PatienceMs.
WaylandWindow::~WaylandWindow()
{
    stopProgram();
    if (m_input.state() != QProcess::NotRunning) {
        m_input.closeWriteChannel();
        if (!m_input.waitForFinished(PatienceMs))
            m_input.kill();
    }
}

// The steps build on each other: the output gives m_screen, m_screen gives the input client its
// size, and the client must have answered "ready" before the first send. The first step that fails
// ends the start with its message.
QString WaylandWindow::start(QProcess::ProcessChannelMode channels)
{
    const QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    if (!session.contains(QStringLiteral("WAYLAND_DISPLAY"))
        || !session.contains(QStringLiteral("SWAYSOCK")))
        return QStringLiteral("WAYLAND_DISPLAY and SWAYSOCK are not set: the test runs in the "
                              "session that tests/e2e/sway_session.sh starts");

    QByteArray outputs;
    if (const QString failed =
            swaymsg({ QStringLiteral("-t"), QStringLiteral("get_outputs") }, &outputs);
        !failed.isEmpty())
        return failed;
    const QJsonArray list = QJsonDocument::fromJson(outputs).array();
    if (list.size() != 1)
        return QStringLiteral("sway has %1 outputs, not one").arg(list.size());
    // The rectangle is in sway's layout coordinates and so may begin elsewhere than at 0,0; move
    // subtracts its corner.
    m_screen = rectOf(list.first().toObject().value(QLatin1String("rect")));

    // The pointer and the keyboard; the pointer waits in the screen's corner.
    m_input.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_input.start(
        m_inputClient, { QString::number(m_screen.width()), QString::number(m_screen.height()) });
    if (!m_input.waitForStarted(PatienceMs))
        return QStringLiteral("%1 did not start: %2").arg(m_inputClient, m_input.errorString());
    const QDeadlineTimer deadline(StartPatienceMs);
    // The wait goes in slices of PollMs so that a client that ends early is noticed before the
    // deadline. If no line came, ready is empty and the check below reports it.
    while (!m_input.canReadLine() && m_input.state() == QProcess::Running && !deadline.hasExpired())
        m_input.waitForReadyRead(PollMs);
    const QString ready = QString::fromUtf8(m_input.readLine()).trimmed();
    if (ready != QLatin1String("ready"))
        return QStringLiteral("the input client did not start: %1").arg(ready);
    if (const QString parked = send({ QStringLiteral("move 0 0") }); !parked.isEmpty())
        return parked;

    QProcessEnvironment environment = session;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Without DISPLAY the program is given no X server to connect to, only the Wayland one.
    environment.remove(QStringLiteral("DISPLAY"));
    if (const QString failed = launch(m_program, environment, channels); !failed.isEmpty())
        return failed;

    // Sway shows the window once the program has committed its first frame.
    const QDeadlineTimer shown(StartPatienceMs);
    // Each failed locate is taken as "not yet"; its last message becomes the reason given when the
    // time is up.
    for (;;) {
        const QString missing = locate();
        if (missing.isEmpty())
            return {};
        if (m_process.state() == QProcess::NotRunning) {
            return QStringLiteral("%1 ended with status %2 before its window was shown")
                .arg(m_program)
                .arg(m_process.exitCode());
        }
        if (shown.hasExpired())
            return QStringLiteral("within %1 ms: %2").arg(StartPatienceMs).arg(missing);
        QThread::msleep(PollMs);
    }
}

// A window that sway has but does not show counts as missing. The id and the client area change
// only on success; after a failure they keep their former values.
QString WaylandWindow::locate()
{
    QJsonObject view;
    if (const QString missing = findView(m_process.processId(), &view); !missing.isEmpty())
        return missing;
    if (!view.value(QLatin1String("visible")).toBool())
        return QStringLiteral("the program's window is not visible");
    m_viewId = view.value(QLatin1String("id")).toInteger();
    m_clientArea = areaOf(view);
    return {};
}

// Unlike locate, this neither asks whether the window is visible nor touches the object's state.
// area is written only on success.
QString WaylandWindow::windowArea(qint64 pid, QRect *area)
{
    QJsonObject view;
    if (const QString missing = findView(pid, &view); !missing.isEmpty())
        return missing;
    *area = areaOf(view);
    return {};
}

QRect WaylandWindow::areaOf(const QJsonObject &view)
{
    // The view's rectangle holds sway's frame; the window's own lies inside it.
    const QRect outer = rectOf(view.value(QLatin1String("rect")));
    // window_rect counts from the corner of rect, so it is shifted by that corner and keeps its
    // size: a rect at 100,50 with a window_rect of 2,26 613x424 gives 102,76 613x424.
    const QRect inner = rectOf(view.value(QLatin1String("window_rect")));
    return inner.translated(outer.topLeft());
}

// The view is addressed by the id that locate stored, so a locate must have succeeded before. The
// one at the end renews m_clientArea, which would otherwise still name the old place.
QString WaylandWindow::moveToOutput(const QString &output)
{
    if (const QString failed = swaymsg(
            { QStringLiteral("[con_id=%1]").arg(m_viewId), QStringLiteral("move"),
                QStringLiteral("window"), QStringLiteral("to"), QStringLiteral("output"), output },
            nullptr);
        !failed.isEmpty())
        return failed;
    return locate();
}

QString WaylandWindow::close()
{
    if (m_process.state() == QProcess::NotRunning)
        return QStringLiteral("the program had already ended, with status %1")
            .arg(m_process.exitCode());
    if (const QString failed = swaymsg(
            { QStringLiteral("[con_id=%1]").arg(m_viewId), QStringLiteral("kill") }, nullptr);
        !failed.isEmpty())
        return failed;
    return waitForEnd();
}

// When the window is not found, the reason is returned in place of the title, so a comparison that
// fails shows it.
QString WaylandWindow::title() const
{
    QJsonObject view;
    if (const QString missing = findView(m_process.processId(), &view); !missing.isEmpty())
        return missing;
    return view.value(QLatin1String("name")).toString();
}

// The optional always holds a value here: the id, the reason why no window was found, or an empty
// string when app_id is null in sway's tree.
std::optional<QString> WaylandWindow::applicationId() const
{
    QJsonObject view;
    if (const QString missing = findView(m_process.processId(), &view); !missing.isEmpty())
        return missing;
    return view.value(QLatin1String("app_id")).toString();
}

// A failure goes to stderr and the caller gets a null image.
QImage WaylandWindow::grabScreen() const
{
    QImage image;
    if (const QString failed = grim({}, &image); !failed.isEmpty())
        std::fprintf(stderr, "WaylandWindow: %s\n", qPrintable(failed));
    return image;
}

QImage WaylandWindow::grab() const
{
    // grim takes the region as "x,y WxH" in layout coordinates, such as "102,76 613x424". The area
    // is the one from the last locate.
    const QString region = QStringLiteral("%1,%2 %3x%4")
                               .arg(m_clientArea.x())
                               .arg(m_clientArea.y())
                               .arg(m_clientArea.width())
                               .arg(m_clientArea.height());
    QImage image;
    if (const QString failed = grim({ QStringLiteral("-g"), region }, &image); !failed.isEmpty())
        std::fprintf(stderr, "WaylandWindow: %s\n", qPrintable(failed));
    return image;
}

QString WaylandWindow::press(QPoint from, QPoint to)
{
    QStringList commands { move(from), QStringLiteral("down 1") };
    // The drag goes in even steps and its last one lands exactly on to: from 10,10 to 90,50 it
    // passes 30,20, 50,30 and 70,40. The button stays down until release.
    for (int step = 1; step <= DragSteps; ++step)
        commands << move(from + (to - from) * step / DragSteps);
    return send(commands);
}

QString WaylandWindow::release()
{
    // The button goes up where the last move left the pointer; parking it first would end the drag
    // in the corner.
    return send({ QStringLiteral("up 1"), QStringLiteral("move 0 0") });
}

QString WaylandWindow::click(QPoint at)
{
    return send(
        { move(at), QStringLiteral("down 1"), QStringLiteral("up 1"), QStringLiteral("move 0 0") });
}

QString WaylandWindow::pointTo(QPoint at)
{
    return send({ move(at) });
}

QString WaylandWindow::buttonDown(int button, QPoint at)
{
    return send({ move(at), QStringLiteral("down %1").arg(button) });
}

QString WaylandWindow::buttonUp(int button, QPoint at)
{
    return send({ move(at), QStringLiteral("up %1").arg(button) });
}

QString WaylandWindow::keys(const QStringList &names)
{
    QStringList commands;
    for (const QString &name : names)
        commands << QStringLiteral("key ") + name;
    return send(commands);
}

QString WaylandWindow::useLayout(const QString &layout, const QString &variant)
{
    // An empty variant leaves a space at the end, which trimmed takes off: "us" and "" give
    // "layout us".
    return send({ QStringLiteral("layout %1 %2").arg(layout, variant).trimmed() });
}

// Each command waits for its own "ok", with a fresh deadline, before the next is written. The
// first failure stops the list, and the commands before it have already taken effect, so a button
// may still be down.
QString WaylandWindow::send(const QStringList &commands)
{
    for (const QString &command : commands) {
        if (m_input.state() != QProcess::Running)
            return QStringLiteral("the input client has ended");
        m_input.write((command + u'\n').toUtf8());
        const QDeadlineTimer deadline(PatienceMs);
        while (!m_input.canReadLine() && m_input.state() == QProcess::Running
            && !deadline.hasExpired())
            m_input.waitForReadyRead(PollMs);
        const QString answer = QString::fromUtf8(m_input.readLine()).trimmed();
        if (answer != QLatin1String("ok")) {
            return QStringLiteral("the input client, told \"%1\": %2")
                .arg(command, answer.isEmpty() ? QStringLiteral("no answer") : answer);
        }
    }
    return {};
}

QString WaylandWindow::move(QPoint at) const
{
    // On a 1280x720 screen at 0,0 with the client area at 100,50, the point -200,10 becomes "move
    // 0 60" and 1300,10 becomes "move 1279 60", as right() is the last column inside.
    const QPoint p = m_clientArea.topLeft() + at;
    return QStringLiteral("move %1 %2")
        .arg(std::clamp(p.x(), m_screen.left(), m_screen.right()) - m_screen.left())
        .arg(std::clamp(p.y(), m_screen.top(), m_screen.bottom()) - m_screen.top());
}

QString WaylandWindow::findView(qint64 pid, QJsonObject *view)
{
    QByteArray tree;
    if (const QString failed = swaymsg({ QStringLiteral("-t"), QStringLiteral("get_tree") }, &tree);
        !failed.isEmpty())
        return failed;
    *view = findNode(QJsonDocument::fromJson(tree).object(), [pid](const QJsonObject &node) {
        // A node without a pid reads as 0, which is also what processId gives for a process that
        // is not running; asking for the app_id key keeps such nodes from matching. Of several
        // windows of one process the first in the tree is taken.
        return node.value(QLatin1String("pid")).toInteger() == pid
            && node.contains(QLatin1String("app_id"));
    });
    return view->isEmpty() ? QStringLiteral("sway has no window of the process %1").arg(pid)
                           : QString();
}

QString WaylandWindow::swaymsg(const QStringList &args, QByteArray *output)
{
    return run(QStringLiteral("swaymsg"), "sway", args, output);
}

QString WaylandWindow::grim(const QStringList &args, QImage *image) const
{
    // The screen as a PPM picture on grim's standard output: exact pixels, quickly written.
    QByteArray picture;
    if (const QString failed = run(QStringLiteral("grim"), "grim",
            args + QStringList { QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-") },
            &picture);
        !failed.isEmpty())
        return failed;
    *image = QImage::fromData(picture, "PPM").convertToFormat(QImage::Format_RGB32);
    // Data that cannot be decoded gives a null image, and converting that keeps it null, so one
    // check covers both.
    return image->isNull() ? QStringLiteral("grim wrote no picture that Qt reads") : QString();
}
