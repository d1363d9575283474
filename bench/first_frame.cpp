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
//   mozaro_first_frame [--colour R,G,B] [--settle-ms N] [--timeout-ms N] [--frame FILE]
//                      [--] PROGRAM [ARGUMENT...]
//
// With --frame it also writes the first frame, the whole window as the server showed it then,
// into FILE as a binary PPM image, so that two programs' frames can be compared pixel by pixel.
//
// It prints one line,
// "first_frame_ms <ms> peak_kib <KiB> rss_anon_kib <KiB> rss_file_kib <KiB> pid <pid>"
// (the peak, then the resident memory of the program's own data and of mapped files, such as the
// libraries' code, at the end of the settling time, and the process id), and ends with status 0
// once the program has ended; on a timeout, an early end of the program or a lost display it says
// why and ends with 1.
#include "bench/tool_options.h"
#include "bench/x_session.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

int main(int argc, char *argv[])
{
    const bench::ToolOptions options(argc, argv, "mozaro_first_frame",
        "Times a program from exec to its window's first frame on the X server.",
        {
            { "colour", "R,G,B", "192,192,255", "the colour of the window's corners" },
            { "timeout-ms", "N", "20000", "how long the frame may take" },
            { "frame", "FILE", "", "where to write the first frame (binary PPM)" },
        },
        "300");
    bench::Colour colour;
    if (std::sscanf(qPrintable(options.text("colour")), "%u,%u,%u", &colour.red, &colour.green,
            &colour.blue)
        != 3)
        options.fail(QStringLiteral("--colour takes R,G,B"));
    // The window is looked at every millisecond.
    const long poll = 1000;
    const long settle = options.settleMilliseconds();
    const long timeout = options.number("timeout-ms");

    bench::XSession session;
    const pid_t pid = session.start(options.program());
    const bench::FirstFrame frame = session.waitForFirstFrame(colour, poll, timeout, true);
    if (!options.text("frame").isEmpty()
        && !session.writeFrame(frame, qPrintable(options.text("frame"))))
        options.fail(QStringLiteral("cannot write the frame into ") + options.text("frame"));

    // The peak resident memory of the whole run: start-up, the first frame and what follows it
    // while the window stands idle.
    bench::sleepMicroseconds(settle * 1000);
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
