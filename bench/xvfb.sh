# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
# shellcheck shell=bash
#
# Sourced by session.sh for the benchmark scripts: X servers of their own, Xvfb on free displays,
# with no window manager, ended by stop_xvfbs (session.sh calls it from the script's EXIT trap).
#
#   start_xvfb VARIABLE     starts one and sets VARIABLE to its display, such as ":3"; its screen
#                           is MOZARO_XVFB_SCREEN (default 1024x768x24)
#   stop_xvfbs              ends every server started so

xvfb_pids=()

start_xvfb()
{
    local dir
    dir=$(mktemp -d)
    # Xvfb picks a free display itself and writes its number to descriptor 3.
    Xvfb -displayfd 3 -screen 0 "${MOZARO_XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
    xvfb_pids+=($!)
    for _ in $(seq 200); do
        [ -s "$dir/display" ] && break
        sleep 0.05
    done
    if [ ! -s "$dir/display" ]; then
        echo "xvfb.sh: Xvfb did not start:" >&2
        cat "$dir/log" >&2
        rm -rf "$dir"
        return 1
    fi
    printf -v "$1" ':%s' "$(head -n 1 "$dir/display")"
    rm -rf "$dir"
}

stop_xvfbs()
{
    local pid
    for pid in "${xvfb_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    xvfb_pids=()
}
