// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The stopwatch of start-up. It starts a program on the X server named by DISPLAY and times,
// from just before the fork to the moment the server shows the program's first frame, how long
// the player waits for the window. The first frame is seen from outside the program: the first
// top-level window that the program maps is read back through GetImage until four pixels near
// its corners, where the game's window and the bare window both show only their background,
// have the expected colour. Then, after a short settling time, it reads the program's peak
// resident memory (VmHWM) and ends it.
//
//   mozaro_first_frame [--colour R,G,B] [--poll-us N] [--settle-ms N] [--timeout-ms N]
//                      [--] PROGRAM [ARGUMENT...]
//
// It prints one line, "first_frame_ms <ms> peak_kib <KiB> rss_anon_kib <KiB> rss_file_kib <KiB>"
// (the peak, then the resident memory of the program's own data and of mapped files, such as the
// libraries' code, at the end of the settling time), and ends with status 0;
// on a timeout, an early end of the program or a lost display it says why and ends with 1.
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Options
{
    unsigned red = 192;
    unsigned green = 192;
    unsigned blue = 255;
    long pollMicroseconds = 1000;
    long settleMilliseconds = 300;
    long timeoutMilliseconds = 20000;
    char **program = nullptr;
};

// How a pixel of the root window's visual holds its colour.
struct PixelLayout
{
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

double nowMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "mozaro_first_frame: %s\n", message);
    std::exit(1);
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
            if (std::sscanf(argv[++i], "%u,%u,%u", &options.red, &options.green, &options.blue)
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

unsigned channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctz(mask);
    const uint32_t value = (pixel & mask) >> shift;
    const uint32_t top = mask >> shift;
    return static_cast<unsigned>(value * 255U / top);
}

PixelLayout rootLayout(const xcb_screen_t *screen)
{
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual)
                return { v.data->red_mask, v.data->green_mask, v.data->blue_mask };
        }
    }
    fail("the root window's visual is not listed by the server");
}

// Whether the four probe points of the window show the colour. A window that is not viewable
// yet answers with an error, which counts as not yet.
bool showsColour(xcb_connection_t *connection, xcb_window_t window, int width, int height,
    const PixelLayout &layout, const Options &options)
{
    const int inset = 3;
    const int16_t xs[4] = { static_cast<int16_t>(inset), static_cast<int16_t>(width - 1 - inset),
        static_cast<int16_t>(inset), static_cast<int16_t>(width - 1 - inset) };
    const int16_t ys[4] = { static_cast<int16_t>(inset), static_cast<int16_t>(inset),
        static_cast<int16_t>(height - 1 - inset), static_cast<int16_t>(height - 1 - inset) };
    xcb_get_image_cookie_t cookies[4];
    for (int p = 0; p < 4; ++p) {
        cookies[p] =
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, xs[p], ys[p], 1, 1, ~0U);
    }
    bool all = true;
    for (xcb_get_image_cookie_t cookie : cookies) {
        xcb_generic_error_t *error = nullptr;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(connection, cookie, &error);
        if (!reply) {
            std::free(error);
            all = false;
            continue;
        }
        const int length = xcb_get_image_data_length(reply);
        const uint8_t *data = xcb_get_image_data(reply);
        uint32_t pixel = 0;
        // The server's image byte order is least significant first on the machines we run on;
        // an unexpected pixel size simply never matches.
        if (length >= 4)
            std::memcpy(&pixel, data, 4);
        std::free(reply);
        if (length < 4 || channel(pixel, layout.redMask) != options.red
            || channel(pixel, layout.greenMask) != options.green
            || channel(pixel, layout.blueMask) != options.blue)
            all = false;
    }
    return all;
}

// A memory figure of the program's /proc status in KiB, such as "VmHWM", or -1.
long statusKib(pid_t pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

void sleepMicroseconds(long microseconds)
{
    timespec t { microseconds / 1000000, (microseconds % 1000000) * 1000 };
    while (nanosleep(&t, &t) != 0 && errno == EINTR) { }
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parse(argc, argv);

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        fail("cannot reach the X server named by DISPLAY");
    const int fd = xcb_get_file_descriptor(connection);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int s = 0; s < screenNumber && screens.rem; ++s)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;
    const PixelLayout layout = rootLayout(screen);

    // Hear of every window mapped on the root, and make sure the server has taken that in
    // before the program starts.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const double start = nowMilliseconds();
    const pid_t pid = fork();
    if (pid < 0)
        fail("cannot fork");
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(options.program[0], options.program);
        std::fprintf(stderr, "mozaro_first_frame: cannot start %s: %s\n", options.program[0],
            std::strerror(errno));
        _exit(127);
    }

    xcb_window_t window = XCB_NONE;
    int width = 0;
    int height = 0;
    double shown = 0;
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && window == XCB_NONE) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
                    connection, xcb_get_geometry(connection, map->window), nullptr);
                if (!map->override_redirect && geometry && geometry->width > 8
                    && geometry->height > 8) {
                    window = map->window;
                    width = geometry->width;
                    height = geometry->height;
                }
                std::free(geometry);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            fail("lost the X server");
        if (window != XCB_NONE && showsColour(connection, window, width, height, layout, options)) {
            shown = nowMilliseconds();
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            fail("the program ended before its window showed");
        if (nowMilliseconds() - start > static_cast<double>(options.timeoutMilliseconds)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            fail("timed out waiting for the first frame");
        }
        if (window == XCB_NONE) {
            pollfd readable { fd, POLLIN, 0 };
            poll(&readable, 1, static_cast<int>((options.pollMicroseconds + 999) / 1000));
        } else {
            sleepMicroseconds(options.pollMicroseconds);
        }
    }

    // The peak resident memory of the whole run: start-up, the first frame and what follows it
    // while the window stands idle.
    sleepMicroseconds(options.settleMilliseconds * 1000);
    const long peak = statusKib(pid, "VmHWM");
    const long anonymous = statusKib(pid, "RssAnon");
    const long mapped = statusKib(pid, "RssFile");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    xcb_disconnect(connection);

    std::printf("first_frame_ms %.3f peak_kib %ld rss_anon_kib %ld rss_file_kib %ld\n",
        shown - start, peak, anonymous, mapped);
    return peak < 0 ? 1 : 0;
}
