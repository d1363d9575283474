// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The end-to-end test's mouse and keyboard on a Wayland compositor of the wlroots family: one
// virtual pointer and one virtual keyboard, made through the compositor's virtual-pointer and
// virtual-keyboard protocols, which report to the compositor what a physical device would.
//
//   mozaro_wayland_input WIDTH HEIGHT
//
// connects to the compositor of WAYLAND_DISPLAY and says "ready" once both devices exist; then it
// reads one command a line from its standard input and answers each, once the compositor has
// handled it, with "ok" or with "error: " and the reason:
//
//   move X Y     the pointer to the point X, Y of the compositor's space of WIDTH × HEIGHT
//   down B       button B pressed: 1 the left, 2 the middle, 3 the right
//   up B         button B released
//   key NAME     a key pressed and released: Tab, space, Return, Escape, Left, Right, Up, Down,
//                and h, the key H by its place
//   layout L [V] the keyboard's layout from now on, as xkb names it (us at the start): bg, or bg
//                with the variant phonetic
//
// A protocol error ends it with status 1. While it runs, a held button or key stays held; when
// it ends, the compositor removes the devices.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-client.h"
#include "virtual-pointer-client.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The values that wl_pointer and wl_keyboard give their button and key states and their keymap
// format, which the two protocols take.
constexpr uint32_t Released = 0;
constexpr uint32_t Pressed = 1;
constexpr uint32_t KeymapXkbV1 = 1;

const std::map<std::string, uint32_t> Buttons = {
    { "1", BTN_LEFT },
    { "2", BTN_MIDDLE },
    { "3", BTN_RIGHT },
};

// Linux input event codes, which an evdev keymap takes as its key codes less 8.
const std::map<std::string, uint32_t> Keys = {
    { "Tab", KEY_TAB },
    { "space", KEY_SPACE },
    { "Return", KEY_ENTER },
    { "Escape", KEY_ESC },
    { "Left", KEY_LEFT },
    { "Right", KEY_RIGHT },
    { "Up", KEY_UP },
    { "Down", KEY_DOWN },
    { "h", KEY_H },
};

struct Globals
{
    wl_seat *seat = nullptr;
    zwlr_virtual_pointer_manager_v1 *pointers = nullptr;
    zwp_virtual_keyboard_manager_v1 *keyboards = nullptr;
};

void announced(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        globals->seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void withdrawn(void *, wl_registry *, uint32_t) { }

const wl_registry_listener RegistryListener = { announced, withdrawn };

uint32_t milliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keymap of a keyboard of the layout and variant (a plain US keyboard by default), as the
// text that the keyboard protocol passes in a file. Gives the file's descriptor and size, or -1
// with the reason.
int keymapFile(uint32_t *size, std::string *error, const std::string &layout = "us",
    const std::string &variant = "")
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) {
        *error = "xkbcommon cannot make a context";
        return -1;
    }
    const xkb_rule_names names = { "evdev", "pc105", layout.c_str(), variant.c_str(), "" };
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char *text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int fd = -1;
    if (!text) {
        *error = "xkbcommon cannot compile the keymap of " + layout + " (is xkb-data installed?)";
    } else {
        // The text with its terminating zero, as the receiver maps it.
        const size_t length = std::strlen(text) + 1;
        fd = memfd_create("mozaro-keymap", MFD_CLOEXEC);
        if (fd < 0 || write(fd, text, length) != static_cast<ssize_t>(length)) {
            *error = std::string("cannot write the keymap: ") + std::strerror(errno);
            if (fd >= 0)
                close(fd);
            fd = -1;
        }
        *size = static_cast<uint32_t>(length);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return fd;
}

} // namespace

int main(int argc, char *argv[])
{
    char *end = nullptr;
    const long width = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
    const long height = argc == 3 && *end == '\0' ? std::strtol(argv[2], &end, 10) : 0;
    if (width <= 0 || height <= 0 || *end != '\0') {
        std::fprintf(stderr, "usage: mozaro_wayland_input WIDTH HEIGHT\n");
        return 2;
    }

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::printf("error: cannot connect to the Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &globals);
    wl_display_roundtrip(display);
    const char *missing = !globals.seat ? "wl_seat"
        : !globals.pointers             ? "zwlr_virtual_pointer_manager_v1"
        : !globals.keyboards            ? "zwp_virtual_keyboard_manager_v1"
                                        : nullptr;
    if (missing) {
        std::printf("error: the compositor offers no %s\n", missing);
        return 1;
    }

    zwlr_virtual_pointer_v1 *pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    zwp_virtual_keyboard_v1 *keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    uint32_t keymapSize = 0;
    std::string failed;
    const int keymap = keymapFile(&keymapSize, &failed);
    if (keymap < 0) {
        std::printf("error: %s\n", failed.c_str());
        return 1;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, KeymapXkbV1, keymap, keymapSize);
    close(keymap);
    if (wl_display_roundtrip(display) < 0) {
        std::printf("error: the compositor refused the virtual devices (protocol error %d)\n",
            wl_display_get_error(display));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb;
        std::string what;
        long x = -1;
        long y = -1;
        words >> verb;
        std::string answer = "ok";
        if (verb == "move" && (words >> x >> y) && x >= 0 && y >= 0 && x <= width && y <= height) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, milliseconds(), uint32_t(x),
                uint32_t(y), uint32_t(width), uint32_t(height));
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if ((verb == "down" || verb == "up") && (words >> what) && Buttons.count(what)) {
            zwlr_virtual_pointer_v1_button(
                pointer, milliseconds(), Buttons.at(what), verb == "down" ? Pressed : Released);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (verb == "key" && (words >> what) && Keys.count(what)) {
            zwp_virtual_keyboard_v1_key(keyboard, milliseconds(), Keys.at(what), Pressed);
            zwp_virtual_keyboard_v1_key(keyboard, milliseconds(), Keys.at(what), Released);
        } else if (verb == "layout" && (words >> what)) {
            std::string variant;
            words >> variant;
            uint32_t size = 0;
            const int file = keymapFile(&size, &failed, what, variant);
            if (file < 0) {
                answer = "error: " + failed;
            } else {
                zwp_virtual_keyboard_v1_keymap(keyboard, KeymapXkbV1, file, size);
                close(file);
            }
        } else {
            answer = "error: not a command: " + line;
        }
        // The compositor has handled every request once it answers the round trip.
        if (wl_display_roundtrip(display) < 0) {
            std::printf("error: protocol error %d\n", wl_display_get_error(display));
            return 1;
        }
        std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
    }

    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
    // Neither the keyboard manager nor the seat at version 1 has a destructor request: their
    // proxies go here alone.
    zwp_virtual_keyboard_manager_v1_destroy(globals.keyboards);
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
