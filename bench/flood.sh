#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# The game's memory under any input rate: mozaro_flood plays the same rounds of real X input
# (each a reset by Space on the clear button and a drop of a tray slot onto a board cell) into
# the real program three times, side by side on X servers of the script's own: flooded, all at
# once as fast as the server takes them; steady, one round every few milliseconds, a little
# faster than the program handles them; and paced, each action after the program has handled
# the one before. It prints the peak resident memory (VmHWM) of each.
#
#   bench/flood.sh [build-dir] [results-file]   (default: build-bench next to this folder)
#   MOZARO_FLOOD_ROUNDS=10000    rounds: 10,000 resets and 10,000 drops
#   MOZARO_STEADY_US=4000        microseconds from one steady round to the next
#   MOZARO_FLOOD_LIMIT_S=300     how long a program may take to catch up after the first round;
#                                one still busy then is read as it is (its peak so far is a lower
#                                bound)
#
# The results file, when given, gets one line per figure for run.sh: NAME VALUE.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
results=${2:-/dev/null}
rounds=${MOZARO_FLOOD_ROUNDS:-10000}
limit_s=${MOZARO_FLOOD_LIMIT_S:-300}
steady_us=${MOZARO_STEADY_US:-4000}

driver=$build/bench/mozaro_flood
game=$build/mozaro
for program in "$driver" "$game"; do
    if [ ! -x "$program" ]; then
        echo "flood.sh: $program is missing; build with -DMOZARO_BENCHMARKS=ON" >&2
        exit 1
    fi
done

# shellcheck source=bench/xvfb.sh
. "$here/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfbs; rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# run MODE [OPTION...]: one run of the driver on an X server of its own, in the background.
runs=()
run()
{
    local mode=$1 display
    shift
    start_xvfb display
    DISPLAY=$display "$driver" --rounds "$rounds" "$@" -- "$game" >"$work/$mode" \
        2>"$work/$mode.log" &
    runs+=($!)
}
run flood --limit-ms $((limit_s * 1000))
run steady --interval-us "$steady_us" --limit-ms $((limit_s * 1000))
# Paced, the rounds take as long as the program needs for each.
run paced --paced --limit-ms $((limit_s * 4000))
status=0
for pid in "${runs[@]}"; do
    wait "$pid" || status=1
done
if [ "$status" -ne 0 ]; then
    echo "flood.sh: a run failed:" >&2
    cat "$work/flood.log" "$work/steady.log" "$work/paced.log" >&2
    exit 1
fi

# field FILE NAME: the value after NAME on the driver's line.
field()
{
    awk -v n="$2" '{ for (i = 1; i < NF; ++i) if ($i == n) print $(i + 1) }' "$1"
}
paced_peak=$(field "$work/paced" peak_kib)
echo "Memory under any input rate: $rounds rounds of a reset (Space on the clear button) and a" \
    "drop (press on a tray slot, move to a cell, release), real X input (XTEST) on Xvfb;" \
    "steady: a round every $steady_us us"
for mode in paced flood steady; do
    awk -v m="$mode" '{
        for (i = 1; i < NF; i += 2) v[$i] = $(i + 1)
        printf "  %-6s peak %7.2f MiB (%.2f MiB before the rounds), resident once idle %7.2f MiB;" \
            " input taken in %.1f s, program idle after %.1f s%s\n", m, v["peak_kib"] / 1024,
            v["start_peak_kib"] / 1024, v["rss_kib"] / 1024, v["sent_ms"] / 1000,
            v["done_ms"] / 1000, v["drained"] == "yes" ? "" : " (STILL BUSY: peak so far)" }' \
        "$work/$mode"
done
for mode in flood steady; do
    awk -v m="$mode" -v f="$(field "$work/$mode" peak_kib)" -v p="$paced_peak" 'BEGIN {
        d = (f - p) / 1024
        printf "  %s - paced peak: %+.2f MiB (target at most 2 MiB: %s)\n", m, d,
            d <= 2 ? "met" : "missed" }'
done
{
    echo "flood_rounds $rounds"
    echo "steady_us $steady_us"
    for mode in flood steady paced; do
        echo "${mode}_peak_kib $(field "$work/$mode" peak_kib)"
        echo "${mode}_drained $(field "$work/$mode" drained)"
        echo "${mode}_done_ms $(field "$work/$mode" done_ms)"
    done
} >>"$results"
