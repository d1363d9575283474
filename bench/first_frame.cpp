// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The stopwatch of start-up. It starts a program on the X server named by DISPLAY and times,
// from just before the fork to the moment the server shows the program's first frame, how long
// the player waits for the window. The first frame is seen from outside the program: the first
// top-level window that the program maps (its _NET_WM_PID names the program) is read back through
// GetImage until four pixels near its corners, where the game's window and the bare window both
// show only their background, have the expected colour. Then, after a settling time, it reads the
// program's peak resident memory (VmHWM) and ends it with SIGTERM.
//
// Under valgrind the program's instructions are counted from exec to the frame this way: the
// program stands idle in its event loop from the frame to the end, which costs no instructions
// beyond the few of waking up for the signal (run.sh measures that with a longer settling time).
//
//   mozaro_first_frame [--colour R,G,B] [--poll-us N] [--settle-ms N] [--timeout-ms N]
//                      [--] PROGRAM [ARGUMENT...]
//
// It prints one line,
// "first_frame_ms <ms> peak_kib <KiB> rss_anon_kib <KiB> rss_file_kib <KiB> pid <pid>"
// (the peak, then the resident memory of the program's own data and of mapped files, such as the
// libraries' code, at the end of the settling time, and the process id), and ends with status 0
// once the program has ended; on a timeout, an early end of the program or a lost display it says
// why and ends with 1.
#include "x_session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

struct Options
{
    bench::Colour colour;
    long pollMicroseconds = 1000;
    long settleMilliseconds = 300;
    long timeoutMilliseconds = 20000;
    char **program = nullptr;
};

[[noreturn]] void fail(const char *message)
{
    bench::fail("mozaro_first_frame", message);
}

Options parse(int argc, char *argv[])
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--") {
            ++i;
            break;
        }
        if (argument == "--colour" && hasValue) {
            if (std::sscanf(argv[++i], "%u,%u,%u", &options.colour.red, &options.colour.green,
                    &options.colour.blue)
                != 3)
                fail("--colour takes R,G,B");
        } else if (argument == "--poll-us" && hasValue) {
            options.pollMicroseconds = std::atol(argv[++i]);
        } else if (argument == "--settle-ms" && hasValue) {
            options.settleMilliseconds = std::atol(argv[++i]);
        } else if (argument == "--timeout-ms" && hasValue) {
            options.timeoutMilliseconds = std::atol(argv[++i]);
        } else if (argument.rfind("--", 0) == 0) {
            fail("unknown option; see the comment at the top of first_frame.cpp");
        } else {
            break;
        }
    }
    if (i >= argc)
        fail("no program to start");
    options.program = argv + i;
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parse(argc, argv);
    bench::XSession session;
    const pid_t pid = session.start(options.program);
    const bench::FirstFrame frame = session.waitForFirstFrame(
        options.colour, options.pollMicroseconds, options.timeoutMilliseconds, true);

    // The peak resident memory of the whole run: start-up, the first frame and what follows it
    // while the window stands idle.
    bench::sleepMicroseconds(options.settleMilliseconds * 1000);
    const long peak = bench::statusKib(pid, "VmHWM");
    const long anonymous = bench::statusKib(pid, "RssAnon");
    const long mapped = bench::statusKib(pid, "RssFile");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    std::printf("first_frame_ms %.3f peak_kib %ld rss_anon_kib %ld rss_file_kib %ld pid %d\n",
        frame.milliseconds, peak, anonymous, mapped, static_cast<int>(pid));
    return peak < 0 ? 1 : 0;
}
