// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// What the X-side benchmark tools share: a connection to the X server named by DISPLAY that
// hears of every window mapped on the root, a program started beside it, the program's first
// frame seen from outside (its first top-level window, read back through GetImage until four
// pixels near its corners show the expected colour), and the program's figures in /proc.
//
// A Qt window has no background of its own on the server: until the program paints it, it shows
// whatever the screen showed there before, such as the last window of the same colour. So the
// session first covers the screen with a black window of its own, under every window mapped
// after it, and a window counts as shown only once the program has painted it.
#ifndef MOZARO_X_SESSION_H
#define MOZARO_X_SESSION_H

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace bench {

// The colour that the probe points of a first frame show: the window's background.
struct Colour
{
    unsigned red = 192;
    unsigned green = 192;
    unsigned blue = 255;
};

// A program's first top-level window and when it first showed its colour.
struct FirstFrame
{
    xcb_window_t window = XCB_NONE;
    int width = 0;
    int height = 0;
    double milliseconds = 0;
};

class XSession
{
public:
    // Connects and starts listening for mapped windows; ends the process with status 1 when
    // there is no server.
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }

    // Forks and executes the program with its standard output on /dev/null; the clock of the
    // first frame starts just before the fork.
    pid_t start(char **program);
    // Waits for the first frame of the started program's window, polling every pollMicroseconds;
    // ends the process with status 1 on a timeout, an early end of the program or a lost server.
    // With ownWindowOnly, only a window that names the started process as its owner
    // (_NET_WM_PID) counts, so that programs started side by side on one server are told apart;
    // without it, the first window mapped counts, so that a wrapper may start the program.
    FirstFrame waitForFirstFrame(
        const Colour &colour, long pollMicroseconds, long timeoutMilliseconds, bool ownWindowOnly);

    // Writes what the frame's window shows now into a binary PPM file; false when it cannot.
    bool writeFrame(const FirstFrame &frame, const char *path) const;

    // A round trip: everything sent before has been carried out by the server.
    void sync() const;

private:
    bool showsColour(xcb_window_t window, int width, int height, const Colour &colour) const;

    xcb_connection_t *m_connection = nullptr;
    const xcb_screen_t *m_screen = nullptr;
    xcb_window_t m_backdrop = XCB_NONE;
    uint32_t m_redMask = 0;
    uint32_t m_greenMask = 0;
    uint32_t m_blueMask = 0;
    pid_t m_pid = -1;
    double m_start = 0;
};

double nowMilliseconds();
void sleepMicroseconds(long microseconds);
[[noreturn]] void fail(const char *tool, const std::string &message);

// A figure in KiB of the process's /proc status, such as "VmHWM" or "VmRSS", or -1.
long statusKib(pid_t pid, const std::string &field);

// The process that owns a window, from its _NET_WM_PID property, or -1.
pid_t windowPid(xcb_connection_t *connection, xcb_window_t window);

} // namespace bench

#endif
