// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/e2e/program_window.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// Runs the driven program as a child process and judges its window by grabbing the screen again
// and again. The launch, wait and kill steps share m_process, while grab() and park() rely on
// m_clientArea, which must hold the window's current place for either to be right. Waiting is
// plain polling: each grab is handed to a check, with a pause of PollMs before the next.
constexpr int PollMs = 40;

} // namespace

ProgramWindow::~ProgramWindow() = default;

// Waits after the kill so that the process has ended before m_process is destroyed.
void ProgramWindow::stopProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(PatienceMs);
    }
}

QString ProgramWindow::launch(const QString &program, const QProcessEnvironment &environment,
    QProcess::ProcessChannelMode channels)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(channels);
    m_process.start(program, m_arguments);
    if (!m_process.waitForStarted(PatienceMs))
        return QStringLiteral("%1 did not start: %2").arg(program, m_process.errorString());
    return {};
}

QString ProgramWindow::waitForEnd()
{
    if (!m_process.waitForFinished(PatienceMs))
        return QStringLiteral("the program was still running %1 ms after its window was closed")
            .arg(PatienceMs);
    // The exit code means something only after a normal exit, so a crash is told apart first.
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        return QStringLiteral("the program ended with %1 status %2 after its window was closed")
            .arg(m_process.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit")
                                                                : QStringLiteral("crash"))
            .arg(m_process.exitCode());
    }
    return {};
}

QImage ProgramWindow::grab() const
{
    // The grab starts at the screen's own corner: with the screen at (1920, 0), a client area at
    // (2100, 80) is cut from (180, 80).
    return grabScreen().copy(m_clientArea.translated(-screenGeometry().topLeft()));
}

QString ProgramWindow::waitUntil(
    const std::function<QString(const QImage &)> &check, QImage *last, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QString wrong;
    QImage image;
    for (;;) {
        image = grab();
        wrong = check(image);
        // The deadline is looked at only after a check, so even a timeout of 0 gives one grab and
        // one verdict.
        if (wrong.isEmpty() || deadline.hasExpired())
            break;
        QThread::msleep(PollMs);
    }
    if (last)
        *last = image;
    return wrong;
}

QString ProgramWindow::waitUntilSteady(QImage *last) const
{
    QImage previous;
    // The null previous matches no real grab, so success takes at least two.
    return waitUntil(
        [&previous](const QImage &image) {
            const QRgb first = image.pixel(0, 0);
            bool uniform = true;
            for (int y = 0; y < image.height() && uniform; ++y) {
                for (int x = 0; x < image.width() && uniform; ++x)
                    uniform = image.pixel(x, y) == first;
            }
            const bool same = image == previous;
            previous = image;
            if (uniform)
                return QStringLiteral("the window's area is still one colour");
            return same ? QString() : QStringLiteral("the window is still changing");
        },
        last);
}

QString ProgramWindow::drag(QPoint from, QPoint to)
{
    if (const QString pressed = press(from, to); !pressed.isEmpty())
        return pressed;
    return release();
}

QString ProgramWindow::park()
{
    // pointTo() counts from the client area: with that at (300, 200) on a screen at (0, 0), the
    // corner is (-300, -200).
    return pointTo(screenGeometry().topLeft() - m_clientArea.topLeft());
}
