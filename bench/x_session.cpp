// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "bench/x_session.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Starts a program on an X display and measures how long it takes until its window shows a given
// colour. The session's constructor asks for map events and covers the screen with a backdrop
// before anything can start. start() then records the time and the child's process id, which
// waitForFirstFrame() needs, so it must be called first. The wait picks a window from the map
// events and probes its pixels until they match, and the frame it returns tells writeFrame() what
// to save. Errors that leave nothing to measure end the process through fail().
double nowMilliseconds()
{
    timespec t {};
    // The monotonic clock keeps a change of the system's time from distorting a measured interval.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void sleepMicroseconds(long microseconds)
{
    // 1500000 microseconds become 1 second and 500000000 nanoseconds, as tv_nsec must stay below
    // one second.
    timespec t { microseconds / 1000000, (microseconds % 1000000) * 1000 };
    // An interrupted nanosleep writes the remaining time back into t, so the next round sleeps
    // just the rest.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) { }
}

void fail(const char *tool, const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    std::exit(1);
}

// Gives -1 when the status file cannot be read or has no such field, as for a process that is
// gone.
long statusKib(pid_t pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon keeps a field from matching a longer name that begins with it; atol then skips
        // the blanks and stops at the unit.
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

pid_t windowPid(xcb_connection_t *connection, xcb_window_t window)
{
    const char name[] = "_NET_WM_PID";
    // The 1 asks for the atom only if it already exists; otherwise the reply holds no atom, the
    // property request fails and the result is -1.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return -1;
    xcb_get_property_reply_t *property = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::free(atom);
    pid_t pid = -1;
    // A window without the property still gets a reply, but with a length of 0.
    if (property && xcb_get_property_value_length(property) == 4) {
        uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(property), 4);
        pid = static_cast<pid_t>(value);
    }
    std::free(property);
    return pid;
}

XSession::XSession()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        fail("x_session", "cannot reach the X server named by DISPLAY");
    const int fd = xcb_get_file_descriptor(m_connection);
    // The started program must not inherit the X connection through exec.
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int s = 0; s < screenNumber && screens.rem; ++s)
        xcb_screen_next(&screens);
    m_screen = screens.data;

    // How a pixel of the root window's visual holds its colour.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(m_screen); d.rem;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == m_screen->root_visual) {
                m_redMask = v.data->red_mask;
                m_greenMask = v.data->green_mask;
                m_blueMask = v.data->blue_mask;
            }
        }
    }
    // A zero mask would also leave channel() without a lowest set bit to count to.
    if (m_redMask == 0)
        fail("x_session", "the root window's visual is not listed by the server");

    // Hear of every window mapped on the root, and make sure the server has taken that in
    // before any program starts.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, &mask);

    // The black backdrop over the whole screen; the window manager, if any, leaves it alone.
    m_backdrop = xcb_generate_id(m_connection);
    // The values must follow the order of their mask bits: the background pixel first, then
    // override-redirect.
    const uint32_t backdropValues[] = { m_screen->black_pixel, 1 };
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_backdrop, m_screen->root, 0, 0,
        m_screen->width_in_pixels, m_screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, backdropValues);
    xcb_map_window(m_connection, m_backdrop);
    sync();
}

XSession::~XSession()
{
    xcb_disconnect(m_connection);
}

// The server handles a connection's requests in order, so once this reply is in, the earlier
// requests have been handled. The focus itself is of no interest.
void XSession::sync() const
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

pid_t XSession::start(char **program)
{
    // The clock is read before the fork, so the measured time includes creating the process and
    // loading the program.
    m_start = nowMilliseconds();
    m_pid = fork();
    if (m_pid < 0)
        fail("x_session", "cannot fork");
    if (m_pid == 0) {
        // The program's output must not mix with what the tool prints; its error output is kept.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(program[0], program);
        std::fprintf(stderr, "x_session: cannot start %s: %s\n", program[0], std::strerror(errno));
        // execvp returns only on failure. _exit leaves without flushing the stdio buffers copied
        // from the parent, which would otherwise be written twice.
        _exit(127);
    }
    return m_pid;
}

namespace {

    // Scales one colour channel to 0 to 255, whatever its width; the mask must be non-zero and its
    // bits adjacent. With mask 0xF800 the shift is 11 and the top value 31, so a channel value of
    // 24 gives 24 * 255 / 31 = 197.
    unsigned channel(uint32_t pixel, uint32_t mask)
    {
        const int shift = __builtin_ctz(mask);
        const uint32_t value = (pixel & mask) >> shift;
        const uint32_t top = mask >> shift;
        return static_cast<unsigned>(value * 255U / top);
    }

} // namespace

// Whether the four probe points of the window show the colour. A window that is not viewable
// yet answers with an error, which counts as not yet.
bool XSession::showsColour(xcb_window_t window, int width, int height, const Colour &colour) const
{
    // For a window of 613 by 424 the probes are at x 3 and 609 and y 3 and 420.
    // waitForFirstFrame() accepts only windows larger than 8 pixels each way, so the points stay
    // inside.
    const int inset = 3;
    const int16_t xs[4] = { static_cast<int16_t>(inset), static_cast<int16_t>(width - 1 - inset),
        static_cast<int16_t>(inset), static_cast<int16_t>(width - 1 - inset) };
    const int16_t ys[4] = { static_cast<int16_t>(inset), static_cast<int16_t>(inset),
        static_cast<int16_t>(height - 1 - inset), static_cast<int16_t>(height - 1 - inset) };
    xcb_get_image_cookie_t cookies[4];
    // All four requests go out before the first reply is awaited, which saves three round trips
    // for each probe.
    for (int p = 0; p < 4; ++p) {
        cookies[p] =
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, xs[p], ys[p], 1, 1, ~0U);
    }
    // A miss does not end the loop below, because each reply still has to be collected and freed.
    bool all = true;
    for (xcb_get_image_cookie_t cookie : cookies) {
        xcb_generic_error_t *error = nullptr;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection, cookie, &error);
        if (!reply) {
            std::free(error);
            all = false;
            continue;
        }
        const int length = xcb_get_image_data_length(reply);
        uint32_t pixel = 0;
        // The server's image byte order is least significant first on the machines we run on;
        // an unexpected pixel size simply never matches.
        if (length >= 4)
            std::memcpy(&pixel, xcb_get_image_data(reply), 4);
        std::free(reply);
        if (length < 4 || channel(pixel, m_redMask) != colour.red
            || channel(pixel, m_greenMask) != colour.green
            || channel(pixel, m_blueMask) != colour.blue)
            all = false;
    }
    return all;
}

// Writes the window as a binary PPM. It returns false when the server refuses the image, as it
// does for a window that is not viewable or lies partly off the screen.
bool XSession::writeFrame(const FirstFrame &frame, const char *path) const
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, frame.window, 0, 0,
            static_cast<uint16_t>(frame.width), static_cast<uint16_t>(frame.height), ~0U),
        nullptr);
    if (!reply)
        return false;
    const int pixels = frame.width * frame.height;
    // The loop below reads four bytes for each pixel, so a shorter image is rejected before the
    // file is created.
    const bool whole = xcb_get_image_data_length(reply) >= pixels * 4;
    std::FILE *file = whole ? std::fopen(path, "wb") : nullptr;
    if (file) {
        std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height);
        const uint8_t *data = xcb_get_image_data(reply);
        for (int p = 0; p < pixels; ++p) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, data + p * 4, 4);
            const unsigned char rgb[3] = { static_cast<unsigned char>(channel(pixel, m_redMask)),
                static_cast<unsigned char>(channel(pixel, m_greenMask)),
                static_cast<unsigned char>(channel(pixel, m_blueMask)) };
            std::fwrite(rgb, 1, 3, file);
        }
    }
    std::free(reply);
    // Closing flushes the last buffered bytes, so a full disk can show up only here.
    return file && std::fclose(file) == 0;
}

FirstFrame XSession::waitForFirstFrame(
    const Colour &colour, long pollMicroseconds, long timeoutMilliseconds, bool ownWindowOnly)
{
    FirstFrame frame;
    const int fd = xcb_get_file_descriptor(m_connection);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The mask drops the bit that marks events sent by another client. Once a window has
            // been chosen, later ones are ignored.
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && frame.window == XCB_NONE) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
                    m_connection, xcb_get_geometry(m_connection, map->window), nullptr);
                // The geometry is null if the window has already gone. With ownWindowOnly, a
                // window that does not carry the started process's id is passed over, including
                // one that states no id.
                if (!map->override_redirect && map->window != m_backdrop && geometry
                    && geometry->width > 8 && geometry->height > 8
                    && (!ownWindowOnly || windowPid(m_connection, map->window) == m_pid)) {
                    frame.window = map->window;
                    frame.width = geometry->width;
                    frame.height = geometry->height;
                }
                std::free(geometry);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection))
            fail("x_session", "lost the X server");
        if (frame.window != XCB_NONE
            && showsColour(frame.window, frame.width, frame.height, colour)) {
            // The time is taken after the probe's replies, so it can exceed the real moment by
            // about one poll interval and a round trip.
            frame.milliseconds = nowMilliseconds() - m_start;
            return frame;
        }
        int status = 0;
        // WNOHANG makes this a mere check; without it the wait would block until the program ends.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            fail("x_session", "the program ended before its window showed");
        if (nowMilliseconds() - m_start > static_cast<double>(timeoutMilliseconds)) {
            kill(m_pid, SIGKILL);
            // Collects the killed child so that it does not remain as a zombie.
            waitpid(m_pid, &status, 0);
            fail("x_session", "timed out waiting for the first frame");
        }
        if (frame.window == XCB_NONE) {
            pollfd readable { fd, POLLIN, 0 };
            // Until a window is known, a map event ends the wait early. Rounding up turns 500
            // microseconds into 1 millisecond; rounding down would give 0 and a busy loop.
            poll(&readable, 1, static_cast<int>((pollMicroseconds + 999) / 1000));
        } else {
            // No event requested here announces that the window has been painted, so from now on
            // the pixels are probed at fixed intervals.
            sleepMicroseconds(pollMicroseconds);
        }
    }
}

} // namespace bench
