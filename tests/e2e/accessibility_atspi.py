#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
"""The built program as a screen reader reads it over AT-SPI.

    accessibility_atspi.py PROGRAM

The check gives itself a private runtime folder, D-Bus session and X server
(dbus-run-session, Xvfb), in which the session starts the accessibility bus of
at-spi2-core on demand. It switches accessibility on as a screen reader
does, starts PROGRAM, and reads the window's accessible children with pyatspi:
it prints them, finds the 30 tray slots and the clear button by their names,
then plays one drop with xdotool keys alone (Tab to the first slot, Space to
pick it up, the arrow keys to its own cell, Space to drop) and waits until the
cell reads as filled, the slot has left the tray and the focus is on the next
slot. Exit status 0 when everything held, 1 with the reason otherwise.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (  # noqa: E402
    Failed, run_in_session, start_x_server, stop, wait_until, xdotool)

TITLE_PART = "drag and drop"
PIECES = 30
ROWS = 5
BOX = 50
TRAY_TOP = 32
# Tab stops from the text panel, which has the focus at start-up, to the first tray slot: the
# 30 board cells, the clear button, then the slot.
TABS_TO_FIRST_SLOT = 32


def inside(program):
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    try:
        import pyatspi
    except ImportError:
        raise Failed("pyatspi is not installed (Debian package python3-pyatspi)")

    # Tell the applications that a screen reader is on, as one does when it starts; the bus
    # starts the accessibility bus for this.
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                             GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, -1, None)

    server = start_x_server()
    try:
        process = subprocess.Popen([program])
        try:
            run(pyatspi, process)
        finally:
            stop(process)
    finally:
        stop(server)


def run(pyatspi, process):
    window_id = xdotool("search", "--sync", "--onlyvisible", "--name", TITLE_PART).split()[0]

    def find_window():
        if process.poll() is not None:
            raise Failed(f"the program ended with status {process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for child in app:
                if child is not None and TITLE_PART in (child.name or ""):
                    return child
        return None

    window = wait_until("the window on the accessibility bus", find_window)

    def fresh(accessible):
        accessible.clear_cache()
        return accessible

    def states(accessible):
        names = []
        state = fresh(accessible).getState()
        for flag, word in ((pyatspi.STATE_SHOWING, "showing"),
                           (pyatspi.STATE_FOCUSABLE, "focusable"),
                           (pyatspi.STATE_FOCUSED, "focused"),
                           (pyatspi.STATE_READ_ONLY, "read-only")):
            if state.contains(flag):
                names.append(word)
        return names

    def place(accessible):
        """The top left corner in the window's client area."""
        box = accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        return (box.x, box.y)

    def children():
        return [child for child in fresh(window) if child is not None]

    # The tree as a screen reader meets it. Roles are compared by value: their names differ
    # between versions of AT-SPI ("push button" became "button").
    listed = children()
    print(f"{window.getRoleName()} \"{window.name}\", {len(listed)} children:")
    for child in listed:
        line = f"  {child.getRoleName()} \"{child.name}\""
        if child.description:
            line += f" ({child.description})"
        if child.getRole() == pyatspi.ROLE_TEXT:
            text = child.queryText()
            shown = text.getText(0, min(text.characterCount, 40)).replace("\n", "\\n")
            line += f" text \"{shown}…\""
        print(f"{line} [{' '.join(states(child))}] at {place(child)}")

    def named(pattern):
        return {int(m.group(1)): child for child in children()
                if (m := re.fullmatch(pattern, child.name or ""))}

    slots = named(r"Парче (\d+)")
    cells = named(r"Клетка (\d+)")
    if sorted(slots) != list(range(PIECES)):
        raise Failed(f"the slots named: {sorted(slots)}, not Парче 0 to 29")
    if sorted(cells) != list(range(PIECES)):
        raise Failed(f"the cells named: {sorted(cells)}, not Клетка 0 to 29")
    for n, slot in slots.items():
        if slot.getRole() != pyatspi.ROLE_IMAGE or "showing" not in states(slot):
            raise Failed(f"Парче {n} is no image on the screen")
    for n, cell in cells.items():
        if cell.description != "празна":
            raise Failed(f"Клетка {n} is described as \"{cell.description}\" at the start")

    # What Space does on them, as the screen reader finds it: each slot picks up, each cell
    # drops, by name in the program's language and bound to Space.
    def actions(child):
        action = child.queryAction()
        return {action.getName(k): action.getKeyBinding(k) for k in range(action.nActions)}
    for kind, boxes, wanted in (("Парче", slots, "вземи"), ("Клетка", cells, "пусни")):
        for n, box in boxes.items():
            found = actions(box)
            if found.get(wanted) != "Space":
                raise Failed(f"{kind} {n} offers the actions {found}, not \"{wanted}\" on Space")
    print(f"the slots offer \"вземи\" and the cells \"пусни\": {actions(slots[0])}, "
          f"{actions(cells[0])}")
    buttons = [child for child in children()
               if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name == "Изчисти"]
    if len(buttons) != 1:
        raise Failed("no push button named Изчисти")

    def focused():
        found = [child for child in children() if "focused" in states(child)]
        return found[0] if len(found) == 1 else None

    def focused_on(what, test):
        def check():
            child = focused()
            return child if child is not None and test(child) else None
        return wait_until(what, check)

    # Keys from here on: the window takes the keyboard's focus, without a window manager.
    xdotool("windowfocus", "--sync", window_id)
    xdotool("key", "--delay", "20", *(["Tab"] * TABS_TO_FIRST_SLOT))
    first = focused_on("the focus on the first tray slot",
                       lambda child: place(child) == (0, TRAY_TOP))
    piece = next(n for n, slot in slots.items() if place(slot) == place(first))
    print(f"the first tray slot has the focus: \"{first.name}\"")

    # Pick it up: the outline, and the focus, go to the board's first column in its row.
    xdotool("key", "space")
    focused_on("the focus on Клетка 0 after the pick-up",
               lambda child: child.name == "Клетка 0")
    moves = ["Right"] * (piece // ROWS) + ["Down"] * (piece % ROWS)
    if moves:
        xdotool("key", "--delay", "20", *moves)
    target = focused_on(f"the focus on Клетка {piece}",
                        lambda child: child.name == f"Клетка {piece}")
    print(f"carried over \"{target.name}\" with {' '.join(moves) or 'no arrow keys'}")

    xdotool("key", "space")
    wait_until(f"Клетка {piece} to read as filled",
             lambda: fresh(cells[piece]).description == "попълнена")
    wait_until(f"Парче {piece} to leave the tray",
             lambda: "showing" not in states(slots[piece]))
    following = focused_on("the focus on the next tray slot",
                           lambda child: place(child) == (0, TRAY_TOP + BOX))
    print(f"dropped: \"{target.name}\" ({fresh(cells[piece]).description}), "
          f"\"{slots[piece].name}\" [{' '.join(states(slots[piece]))}], "
          f"focus on \"{following.name}\"")


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "--inside":
            inside(argv[2])
            print("accessibility_atspi: all checks passed")
            return 0
        if len(argv) == 2:
            return run_in_session("accessibility_atspi", __file__,
                                  [os.path.abspath(argv[1])])
        print(__doc__, file=sys.stderr)
        return 2
    except Failed as failure:
        print(f"accessibility_atspi: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
