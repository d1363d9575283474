#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# The installed launcher as a file manager uses it: installed into a scratch prefix, with the
# index of the applications for each kind of file that Debian's trigger makes on install
# (update-desktop-database), GIO names it among the applications for pictures, which is the
# list a file manager's "Open with" shows; and started by GIO with a file, as "Open with" starts
# it, the program gets that file, its name with a space and Cyrillic letters whole. The file
# holds no picture, so the one line the program writes about it shows what it was given.
#   launcher.sh <build folder> <application id>   (run by ctest inside xvfb-run)
set -euo pipefail
build=$1
id=$2
for tool in gio update-desktop-database xdotool; do
    command -v "$tool" >/dev/null \
        || { echo "launcher: $tool is missing; run scripts/setup.sh test" >&2; exit 1; }
done
fail() { echo "launcher: $*" >&2; exit 1; }

# Polls a command until it succeeds, for at most 30 seconds.
until_true() {
    local deadline=$((SECONDS + 30))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

work=$(mktemp -d)
game=""
trap '[ -z "$game" ] || kill "$game" 2>/dev/null || true; rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
applications=$work/prefix/share/applications
update-desktop-database "$applications"
export XDG_DATA_DIRS=$work/prefix/share:/usr/share XDG_DATA_HOME=$work/data
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

for type in image/jpeg image/png image/webp image/svg+xml; do
    gio mime "$type" | grep -qx "[[:space:]]*$id.desktop" \
        || fail "GIO does not offer the game for $type: $(gio mime "$type" | tr '\n' ' ')"
done

name="моя снимка.jpg"
printf 'not a picture\n' >"$work/$name"
QT_QPA_PLATFORM=xcb gio launch "$applications/$id.desktop" "$work/$name" 2>"$work/errors"
# GIO has started the game and ended; the game's window and its message about the file show.
window=""
found() { window=$(xdotool search --onlyvisible --name "drag and drop" 2>/dev/null | head -n 1); [ -n "$window" ]; }
until_true found || fail "the game's window did not appear"
game=$(xdotool getwindowpid "$window")
said() { [ -s "$work/errors" ]; }
until_true said || fail "the game said nothing about the file it was given"
expected="mozaro: '$name': not a picture in a known format"
[ "$(cat "$work/errors")" = "$expected" ] \
    || fail "the game was not given the file whole: it wrote «$(head -c 300 "$work/errors")»"
message() { xdotool search --onlyvisible --name '^Mozaro$' >/dev/null 2>&1; }
until_true message || fail "no message about the file showed"
echo "launcher: GIO offers the game for pictures, and started it with «$name»"
