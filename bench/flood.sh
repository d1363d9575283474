#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# The game's memory under any input rate: mozaro_flood plays the same rounds of real X input
# (each a reset by Space on the clear button and a drop of a tray slot onto a board cell) into
# the real program three times, side by side on X servers of the script's own: flooded, all at
# once as fast as the server takes them; steady, one round every few milliseconds, a little
# faster than the program handles them; and paced, each action after the program has handled
# the one before. It prints the peak resident memory (VmHWM) of each. Then the same rounds go,
# flooded and paced, into the floor of this figure: a bare window of our own that only counts
# its input (mozaro_counting_window), idle and busy a few milliseconds of CPU time per event.
#
#   bench/flood.sh [build-dir] [results-file]   (default: build-bench next to this folder)
#   MOZARO_FLOOD_ROUNDS=10000    rounds: 10,000 resets and 10,000 drops
#   MOZARO_STEADY_US=4000        microseconds from one steady round to the next
#   MOZARO_FLOOD_LIMIT_S=300     how long a program may take to catch up after the first round;
#                                one still busy then is read as it is (its peak so far is a lower
#                                bound)
#   MOZARO_BUSY_US=1600          CPU microseconds the busy floor works on each key, button and
#                                move
#
# The results file, when given, gets one line per figure for run.sh: NAME VALUE.
set -euo pipefail
# shellcheck source=bench/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
rounds=${MOZARO_FLOOD_ROUNDS:-10000}
limit_s=${MOZARO_FLOOD_LIMIT_S:-300}
steady_us=${MOZARO_STEADY_US:-4000}
busy_us=${MOZARO_BUSY_US:-1600}

driver=$build/bench/mozaro_flood
game=$build/mozaro
counter=$build/bench/mozaro_counting_window
require_built "$driver" "$game" "$counter"
# run MODE PROGRAM [OPTION...]: one run of the driver on an X server of its own, in the
# background. PROGRAM is a command line (it splits at spaces).
runs=()
run()
{
    local mode=$1 program=$2 display
    shift 2
    start_xvfb display
    # shellcheck disable=SC2086 # the program's command line splits into its words
    DISPLAY=$display "$driver" --rounds "$rounds" "$@" -- $program >"$work/$mode" \
        2>"$work/$mode.log" &
    runs+=($!)
}
# wait_runs: waits for the runs started so far; any that failed ends the script.
wait_runs()
{
    local pid status=0
    for pid in "${runs[@]}"; do
        wait "$pid" || status=1
    done
    runs=()
    stop_xvfbs
    if [ "$status" -ne 0 ]; then
        echo "flood.sh: a run failed:" >&2
        cat "$work/"*.log >&2
        exit 1
    fi
}
run flood "$game" --limit-ms $((limit_s * 1000))
run steady "$game" --interval-us "$steady_us" --limit-ms $((limit_s * 1000))
# Paced, the rounds take as long as the program needs for each.
run paced "$game" --paced --limit-ms $((limit_s * 4000))
wait_runs
# The floor: idle and busy under the flood, and paced.
run count_flood "$counter" --limit-ms $((limit_s * 1000))
run count_busy "$counter --busy-us $busy_us" --limit-ms $((limit_s * 1000))
run count_paced "$counter" --paced --limit-ms $((limit_s * 4000))
wait_runs

# field FILE NAME: the value after NAME on the driver's line.
field()
{
    awk -v n="$2" '{ for (i = 1; i < NF; ++i) if ($i == n) print $(i + 1) }' "$1"
}
paced_peak=$(field "$work/paced" peak_kib)
count_peak=$(field "$work/count_paced" peak_kib)
echo "Memory under any input rate: $rounds rounds of a reset (Space on the clear button) and a" \
    "drop (press on a tray slot, move to a cell, release), real X input (XTEST) on Xvfb;" \
    "steady: a round every $steady_us us; the floor: a window that counts its input, idle or" \
    "busy $busy_us us of CPU time on each event"
# line MODE LABEL: one run's figures.
line()
{
    awk -v m="$2" '{
        for (i = 1; i < NF; i += 2) v[$i] = $(i + 1)
        printf "  %-14s peak %7.2f MiB (%.2f MiB before the rounds), resident once idle %7.2f MiB;" \
            " input taken in %.1f s, idle after %.1f s%s\n", m, v["peak_kib"] / 1024,
            v["start_peak_kib"] / 1024, v["rss_kib"] / 1024, v["sent_ms"] / 1000,
            v["done_ms"] / 1000, v["drained"] == "yes" ? "" : " (STILL BUSY: peak so far)" }' \
        "$work/$1"
}
line paced "mozaro paced"
line flood "mozaro flood"
line steady "mozaro steady"
line count_paced "floor paced"
line count_flood "floor flood"
line count_busy "floor busy"
for mode in flood steady; do
    awk -v m="$mode" -v f="$(field "$work/$mode" peak_kib)" -v p="$paced_peak" 'BEGIN {
        printf "  mozaro %s - paced peak: %+.2f MiB\n", m, (f - p) / 1024 }'
done
for mode in count_flood count_busy; do
    awk -v m="${mode#count_}" -v f="$(field "$work/$mode" peak_kib)" -v p="$count_peak" 'BEGIN {
        printf "  floor %s - paced peak: %+.2f MiB\n", m, (f - p) / 1024 }'
done
for mode in count_flood count_busy count_paced; do
    echo "  the floor ${mode#count_} counted: $(grep -h '^presses' "$work/$mode.log")"
done
{
    echo "flood_rounds $rounds"
    echo "steady_us $steady_us"
    echo "busy_us $busy_us"
    for mode in flood steady paced count_flood count_busy count_paced; do
        echo "${mode}_peak_kib $(field "$work/$mode" peak_kib)"
        echo "${mode}_drained $(field "$work/$mode" drained)"
        echo "${mode}_done_ms $(field "$work/$mode" done_ms)"
    done
} >>"$results"
