// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The game's memory under any input rate. It starts the real program on the X server named by
// DISPLAY (Xvfb, no window manager), waits for its first frame, and plays rounds of real X
// input through the XTEST extension: in each round a reset (Space on the focused clear button,
// or a click on it) and a drop (press on a tray slot, move onto a board cell, release). Flooded,
// all the rounds go out at once, as fast as the server takes them; with --interval-us, one round
// every N microseconds, whatever the program does; paced, each action waits until the program
// has handled it and stands idle again. Then it reads the program's peak resident memory.
//
//   mozaro_flood [--rounds N] [--paced | --interval-us N] [--reset space|click]
//                [--settle-ms N] [--limit-ms N] [--] PROGRAM [ARGUMENT...]
//
// It prints one line:
//   "mode <flood|steady|paced> rounds <N> sent_ms <ms> done_ms <ms> drained <yes|no>
//    start_peak_kib <KiB> peak_kib <KiB> rss_kib <KiB>"
// where sent_ms is how long the server took to take all the input, done_ms how long until the
// program stood idle after the last action, start_peak_kib the peak before the rounds (start-up
// and one reset and one drop to warm up), peak_kib the peak of the whole run and rss_kib the
// resident memory once idle and after the settling time. A program still busy --limit-ms after
// the rounds began (default 600,000) is read as it is, with "drained no": its peak so far is
// then only a lower bound.
//
// The program's process is the one named by its window's _NET_WM_PID, so that a wrapper such
// as heaptrack may start it. The places of the controls are the game's design, in pixels.
#include "bench/tool_options.h"
#include "bench/x_session.h"
#include "tests/window_layout.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/uio.h>
#include <sys/wait.h>

namespace {

const char *const Tool = "mozaro_flood";

using namespace windowlayout;

[[noreturn]] void fail(const std::string &message)
{
    bench::fail(Tool, message);
}

// XTEST's FakeInput request, as the server reads it.
struct FakeInputRequest
{
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint8_t type;
    uint8_t detail;
    uint8_t pad0[2];
    uint32_t time;
    xcb_window_t root;
    uint8_t pad1[8];
    int16_t rootX;
    int16_t rootY;
    uint8_t pad2[7];
    uint8_t deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36);

xcb_extension_t xtest { "XTEST", 0 };

// Real input: the server treats it as coming from the keyboard and the mouse.
class FakeInput
{
public:
    explicit FakeInput(xcb_connection_t *connection, int16_t originX, int16_t originY)
        : m_connection(connection), m_originX(originX), m_originY(originY)
    {
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xtest);
        if (!extension || !extension->present)
            fail("the X server has no XTEST extension");
        m_space = keycodeOf(0x20);
    }

    void key(bool press) { send(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, m_space, 0, 0); }
    void move(const QPoint &at) { send(XCB_MOTION_NOTIFY, 0, at.x(), at.y()); }
    void button(bool press) { send(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0); }

private:
    void send(uint8_t type, uint8_t detail, int x, int y)
    {
        static const xcb_protocol_request_t request { 2, &xtest, 2, 1 };
        FakeInputRequest out {};
        out.type = type;
        out.detail = detail;
        out.root = XCB_NONE;
        out.rootX = static_cast<int16_t>(m_originX + x);
        out.rootY = static_cast<int16_t>(m_originY + y);
        iovec parts[4];
        parts[2].iov_base = &out;
        parts[2].iov_len = sizeof out;
        parts[3].iov_base = nullptr;
        parts[3].iov_len = 0;
        xcb_send_request(m_connection, 0, parts + 2, &request);
    }

    uint8_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const uint8_t first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(m_connection,
            xcb_get_keyboard_mapping(m_connection, first, static_cast<uint8_t>(count)), nullptr);
        if (!mapping)
            fail("cannot read the keyboard mapping");
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        uint8_t found = 0;
        for (int code = 0; code < count && !found; ++code) {
            for (int k = 0; k < perCode; ++k) {
                if (keysyms[code * perCode + k] == keysym) {
                    found = static_cast<uint8_t>(first + code);
                    break;
                }
            }
        }
        std::free(mapping);
        if (!found)
            fail("no key of the keyboard gives a space");
        return found;
    }

    xcb_connection_t *m_connection;
    int16_t m_originX;
    int16_t m_originY;
    uint8_t m_space = 0;
};

// The time a thread has run, in nanoseconds, from its schedstat.
uint64_t runtimeNanoseconds(const std::string &task)
{
    std::ifstream schedstat(task + "/schedstat");
    uint64_t ns = 0;
    schedstat >> ns;
    return ns;
}

// Whether the main thread sleeps in its event loop: in poll or ppoll, not waiting for a reply
// of the server (a futex) nor running. When the kernel does not tell, it counts as asleep.
bool mainThreadPolls(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    if (!(file >> first))
        return true;
    return first == "7" || first == "271";
}

// The program that answers the input, watched through /proc.
class Program
{
public:
    explicit Program(pid_t pid) : m_pid(pid) { }

    pid_t pid() const { return m_pid; }

    // The main thread's run time before some input is sent.
    uint64_t mark() const { return runtimeNanoseconds(mainTask()); }

    // Waits until the main thread has run since the mark (it has seen the input) and then stood
    // still, polling in its event loop, for quietMicroseconds. Only the main thread counts:
    // a wrapper such as heaptrack runs threads of its own in the process. False when the
    // deadline (on the clock of nowMilliseconds) passes first.
    bool waitUntilIdle(uint64_t mark, long quietMicroseconds, double deadline) const
    {
        while (runtimeNanoseconds(mainTask()) == mark) {
            if (!alive(deadline))
                return false;
            bench::sleepMicroseconds(100);
        }
        uint64_t last = runtimeNanoseconds(mainTask());
        double stillSince = bench::nowMilliseconds();
        for (;;) {
            if (!alive(deadline))
                return false;
            bench::sleepMicroseconds(std::min(quietMicroseconds / 4 + 1, 1000L));
            const uint64_t now = runtimeNanoseconds(mainTask());
            if (now != last || !mainThreadPolls(m_pid)) {
                last = now;
                stillSince = bench::nowMilliseconds();
            } else if (bench::nowMilliseconds() - stillSince
                >= static_cast<double>(quietMicroseconds) / 1000.0) {
                return true;
            }
        }
    }

private:
    std::string mainTask() const
    {
        return "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(m_pid);
    }

    bool alive(double deadline) const
    {
        if (kill(m_pid, 0) != 0)
            fail("the program ended during the rounds");
        return bench::nowMilliseconds() < deadline;
    }

    pid_t m_pid;
};

// Where the input aims in a control: half its size right of and below its top left corner (a
// pixel further than QRect::center() for an even size).
QPoint aimAt(const QRect &control)
{
    return control.topLeft() + QPoint(control.width() / 2, control.height() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::ToolOptions options(argc, argv, Tool,
        "Plays rounds of real X input into a program and reads its memory.",
        {
            { "rounds", "N", "10000", "rounds of a reset and a drop" },
            { "paced", nullptr, "", "send each action once the program has handled the last" },
            { "interval-us", "N", "0", "send a round every N microseconds (0: all at once)" },
            { "reset", "space|click", "space", "how a round resets the board" },
            { "limit-ms", "N", "600000", "how long the program may take after the rounds began" },
        },
        "1000");
    const long rounds = options.number("rounds");
    const bool paced = options.isSet("paced");
    const long intervalMicroseconds = options.number("interval-us");
    const long settleMilliseconds = options.settleMilliseconds();
    const long limitMilliseconds = options.number("limit-ms");
    if (options.text("reset") != QLatin1String("space")
        && options.text("reset") != QLatin1String("click"))
        options.fail(QStringLiteral("--reset takes space or click"));
    const bool resetByClick = options.text("reset") == QLatin1String("click");

    bench::XSession session;
    xcb_connection_t *connection = session.connection();
    const pid_t child = session.start(options.program());
    const bench::FirstFrame frame = session.waitForFirstFrame({}, 1000, 60000, false);
    pid_t pid = bench::windowPid(connection, frame.window);
    if (pid <= 0)
        pid = child;
    const Program program(pid);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(connection,
        xcb_translate_coordinates(connection, frame.window, session.root(), 0, 0), nullptr);
    if (!origin)
        fail("cannot find the window on the screen");
    FakeInput input(connection, origin->dst_x, origin->dst_y);
    std::free(origin);

    const long quiet = paced ? 1000 : 20000;
    double deadline = bench::nowMilliseconds() + 60000;
    // Sends what an action needs and, paced, waits until the program has handled it.
    const auto act = [&](const auto &send, bool wait) {
        const uint64_t mark = program.mark();
        send();
        if (wait) {
            session.sync();
            if (!program.waitUntilIdle(mark, quiet, deadline))
                fail("the program did not keep up with paced input");
        }
    };
    const auto click = [&] {
        input.move(aimAt(ClearButton));
        input.button(true);
        input.button(false);
    };
    const auto reset = [&] {
        if (resetByClick) {
            click();
        } else {
            input.key(true);
            input.key(false);
        }
    };
    // The k-th drop takes slot 11k mod 30 to cell 7k + 3 mod 30: every pair in 900 rounds.
    const auto drop = [&](long k) {
        const int slot = static_cast<int>((11 * k) % Pieces);
        const int cell = static_cast<int>((7 * k + 3 + k / Pieces) % Pieces);
        input.move(aimAt(traySlot(slot)));
        input.button(true);
        input.move(aimAt(windowlayout::cell(cell)));
        input.button(false);
    };

    // Warm up: the start-up settles, the clear button takes the focus with a click (a reset
    // of its own), and one drop.
    if (!program.waitUntilIdle(0, 100000, deadline))
        fail("the program did not settle after its first frame");
    act(click, true);
    act([&] { drop(0); }, true);
    const long startPeak = bench::statusKib(pid, "VmHWM");

    const double start = bench::nowMilliseconds();
    deadline = start + static_cast<double>(limitMilliseconds);
    const uint64_t mark = program.mark();
    for (long k = 1; k <= rounds; ++k) {
        act(reset, paced);
        act([&] { drop(k); }, paced);
        if (intervalMicroseconds > 0) {
            xcb_flush(connection);
            const double due = start + static_cast<double>(k * intervalMicroseconds) / 1000.0;
            const double now = bench::nowMilliseconds();
            if (due > now)
                bench::sleepMicroseconds(static_cast<long>((due - now) * 1000.0));
        }
    }
    session.sync();
    const double sent = bench::nowMilliseconds();
    const bool drained = program.waitUntilIdle(paced ? 0 : mark, quiet, deadline);
    const double done = bench::nowMilliseconds();
    if (drained)
        bench::sleepMicroseconds(settleMilliseconds * 1000);
    const long peak = bench::statusKib(pid, "VmHWM");
    const long resident = bench::statusKib(pid, "VmRSS");

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("mode %s rounds %ld sent_ms %.0f done_ms %.0f drained %s start_peak_kib %ld "
                "peak_kib %ld rss_kib %ld\n",
        paced                          ? "paced"
            : intervalMicroseconds > 0 ? "steady"
                                       : "flood",
        rounds, sent - start, done - start, drained ? "yes" : "no", startPeak, peak, resident);
    return peak < 0 ? 1 : 0;
}
