#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Takes the README's screenshots: runs a built mozaro in a virtual X server of its own and saves
# the window's client area, as the first frame shows it, to docs/screenshot.png, the same at
# twice the scale (QT_SCALE_FACTOR=2) to docs/screenshot-2x.png, and with the whole picture
# shown (Tab onto the first cell, then H) to docs/whole-picture.png.
#   bash scripts/screenshot.sh [path-to-mozaro]   (default: mozaro in the folder that
#                                                 scripts/build-dir.sh names, build/ by default)
# It builds nothing. The grab is made by mozaro_screenshot, which a build with tests (the
# default) puts next to mozaro. It needs what scripts/setup.sh installs: xvfb, xauth, xdotool.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-$(bash "$root/scripts/build-dir.sh")/mozaro}"

if [ ! -x "$program" ] || [ -d "$program" ]; then
    echo "screenshot: $program is not a built mozaro; build it first (scripts/build.sh)" >&2
    exit 1
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
grabber="$(dirname "$program")/mozaro_screenshot"
if [ ! -x "$grabber" ]; then
    echo "screenshot: $grabber is missing; build with BUILD_TESTING on (the default)" >&2
    exit 1
fi
for tool in xvfb-run xauth xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "screenshot: $tool is missing; run scripts/setup.sh first" >&2
        exit 1
    fi
done

mkdir -p "$root/docs"
# The grabber reads the screen as an X client itself, so it runs on the xcb platform; it takes
# that setting away again for the program.
grab()
{
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
        "$grabber" "$program" "$root/docs/$1" "${@:2}"
    echo "screenshot: wrote docs/$1"
}
grab screenshot.png
MOZARO_SCREENSHOT_SCALE=2 grab screenshot-2x.png
grab whole-picture.png Tab h
