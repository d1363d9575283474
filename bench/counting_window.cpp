// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The floor of the game's memory under a flood of input (flood.sh): a Qt window of the game's
// client size and colour that only counts the keys, buttons and moves it gets. With --busy-us N
// it also works N microseconds of its own CPU time on each of them, like a program slower than
// its input. Ended with SIGTERM, it writes "presses N releases N moves N" on stderr.
#include "bench/tool_options.h"
#include "tests/window_layout.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

std::atomic<long> presses { 0 };
std::atomic<long> releases { 0 };
std::atomic<long> moves { 0 };

// Writes the counts and ends the process, with only what a signal handler may call.
void reportCounts(int)
{
    char line[96];
    const int length = std::snprintf(line, sizeof line, "presses %ld releases %ld moves %ld\n",
        presses.load(), releases.load(), moves.load());
    [[maybe_unused]] const ssize_t written =
        length > 0 ? write(STDERR_FILENO, line, static_cast<size_t>(length)) : 0;
    _exit(0);
}

double threadCpuMicroseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

class CountingWindow : public QWidget
{
public:
    explicit CountingWindow(long busyMicroseconds) : m_busy(static_cast<double>(busyMicroseconds))
    {
        setFixedSize(windowlayout::ClientSize);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter(this).fillRect(event->rect(), QColor(192, 192, 255));
    }

    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            ++presses;
            break;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            ++releases;
            break;
        case QEvent::MouseMove:
            ++moves;
            break;
        default:
            return QWidget::event(event);
        }
        const double until = threadCpuMicroseconds() + m_busy;
        while (threadCpuMicroseconds() < until) { }
        return true;
    }

private:
    double m_busy;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bench::ToolOptions options(argc, argv, "mozaro_counting_window",
        "A window of the game's size and colour that only counts its input.",
        { { "busy-us", "N", "0",
            "work N microseconds of CPU time on each key, button and move" } });
    CountingWindow window(options.number("busy-us"));
    std::signal(SIGTERM, reportCounts);
    window.show();
    return QApplication::exec();
}
