#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# The window under a real window manager (openbox, in an X server of its own): it asks for no
# maximise button and no maximising, and it stays as it is when the manager is asked to
# maximise it or make it full-screen, as a player would from the title bar's menu or a key.
#   window_manager.sh <mozaro>          (run by ctest inside xvfb-run)
set -euo pipefail
program=$1
for tool in openbox xprop xdotool wmctrl; do
    command -v "$tool" >/dev/null || { echo "window_manager: $tool is missing; run scripts/setup.sh test" >&2; exit 1; }
done
fail() { echo "window_manager: $*" >&2; exit 1; }

# Polls a command until it succeeds, for at most 30 seconds: far longer than anything here takes
# on a machine under load.
until_true() {
    local deadline=$((SECONDS + 30))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# openbox with its stock settings, and folders of its own for what it reads and writes (its log
# among them), shared with no other test's window manager and nothing of this machine's user.
home=$(mktemp -d)
game=""
manager=""
trap 'kill $game $manager 2>/dev/null || true; rm -rf "$home"' EXIT
XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_DATA_HOME=$home/data \
    XDG_CONFIG_DIRS=$home/config openbox --config-file /dev/null --sm-disable \
    >"$home/openbox.log" 2>&1 &
manager=$!
# Until openbox owns the screen, or has ended: then what it said tells why.
manages_screen() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$manager" 2>/dev/null || return 0
    return 1
}
until_true manages_screen && kill -0 "$manager" 2>/dev/null \
    || fail "openbox did not start: $(tr '\n' ' ' <"$home/openbox.log" | cut -c1-150)"
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
game=$!

window=""
found() { window=$(xdotool search --onlyvisible --name "drag and drop" 2>/dev/null | head -n 1); [ -n "$window" ]; }
until_true found || fail "the window did not appear"
managed() { xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q "_NET_WM_ACTION_CLOSE"; }
until_true managed || fail "openbox did not manage the window"

# The Motif hints: flags, functions, decorations. Maximising is neither a function nor a button.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
echo "$hints"
read -r functions decorations < <(echo "$hints" | sed -E 's/.*= *([^,]+), *([^,]+), *([^,]+),.*/\2 \3/')
(( (functions & 0x10) == 0 )) || fail "the window offers the maximise function: $hints"
(( (decorations & 0x40) == 0 )) || fail "the window asks for a maximise button: $hints"
allowed=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
echo "$allowed"
case "$allowed" in
    *MAXIMIZE*) fail "the window manager lets the window be maximised: $allowed" ;;
esac

geometry() { xdotool getwindowgeometry "$window" | tr -d '\n'; }
above() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
below_again() { ! above; }
before=$(geometry)
for state in fullscreen maximized_vert,maximized_horz; do
    wmctrl -i -r "$window" -b add,"$state"
    # openbox handles a window's requests in order: once it has put the window above the others,
    # which changes nothing of its place or size, it has answered the request before.
    wmctrl -i -r "$window" -b add,above
    until_true above || fail "openbox did not answer the request to put the window above"
    wmctrl -i -r "$window" -b remove,above
    until_true below_again || fail "openbox did not take the window from above"
    state_now=$(xprop -id "$window" _NET_WM_STATE)
    case "$state_now" in
        *FULLSCREEN* | *MAXIMIZED*) fail "asked for $state, the window is now: $state_now" ;;
    esac
    [ "$(geometry)" = "$before" ] || fail "asked for $state, the window went from $before to $(geometry)"
done
echo "window_manager: no maximising, no full screen; the window stayed at $before"
