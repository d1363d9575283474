#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Runs every benchmark of bench/ and ends with one table of figures and ratios: start-up and
# peak memory beside the bare window (startup.sh), the clear button and a whole game beside
# their floors in time (Google Benchmark, medians of repeated runs) and in instructions
# (callgrind, when valgrind is installed), and the resident memory over 10,000 resets.
#
#   bench/run.sh [build-dir]            (default: build-bench next to this folder's parent)
#   MOZARO_STARTUP_RUNS=15              runs of each program for start-up
#   MOZARO_BENCH_REPETITIONS=5          repetitions of each Google Benchmark
#   MOZARO_CALLGRIND_RUNS=10            counted runs of each piece of work under callgrind
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
repetitions=${MOZARO_BENCH_REPETITIONS:-5}
counted=${MOZARO_CALLGRIND_RUNS:-10}
board=$build/bench/mozaro_board_benchmarks
if [ ! -x "$board" ]; then
    echo "run.sh: $board is missing; build with -DMOZARO_BENCHMARKS=ON and BUILD_TESTING=ON" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

echo "== start-up: bash bench/startup.sh $build"
bash "$here/startup.sh" "$build" | tee "$work/startup"

echo
echo "== reset and game: QT_QPA_PLATFORM=offscreen $board" \
    "--benchmark_repetitions=$repetitions --benchmark_report_aggregates_only=true"
QT_QPA_PLATFORM=offscreen "$board" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null \
    | tee "$work/board"

echo
echo "== memory over resets: QT_QPA_PLATFORM=offscreen $board --memory-over-resets"
QT_QPA_PLATFORM=offscreen "$board" --memory-over-resets 2>/dev/null | tee "$work/memory"

have_callgrind=
if command -v valgrind >/dev/null 2>&1; then
    have_callgrind=yes
    echo
    echo "== instructions: valgrind --tool=callgrind --toggle-collect='*countedWork*'" \
        "$board --count WORK $counted"
    for what in reset floor-reset game floor-game; do
        QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --toggle-collect='*countedWork*' \
            --callgrind-out-file="$work/$what.callgrind" "$board" --count "$what" "$counted" \
            >"$work/$what.log" 2>&1 &
    done
    wait
    for what in reset floor-reset game floor-game; do
        awk -v w="$what" -v n="$counted" '/^totals:/ {
            printf "%-12s %14d instructions in %d runs, %12.0f per run\n", w, $2, n, $2 / n }' \
            "$work/$what.callgrind" | tee -a "$work/counts"
    done
fi

# figure NAME: the measured and the floor time of a ratio line of the board benchmarks.
figure()
{
    sed 's/\x1b\[[0-9;]*m//g' "$work/board" | awk -v n="$1" '$1 == "ratio" && $2 == n {
        gsub(/[()]/, ""); print $6, $7, $10 }'
}
instructions()
{
    awk -v w="$1" '$1 == w { print $7 }' "$work/counts"
}

echo
echo "== summary"
printf '%-34s %14s %14s %14s  %s\n' figure mozaro floor "ratio / diff" target
read -r game_ms game_mib < <(awk '$1 == "mozaro" { print $2, $9 }' "$work/startup")
read -r bare_ms bare_mib < <(awk '$1 == "bare" { print $2, $9 }' "$work/startup")
awk -v g="$game_ms" -v b="$bare_ms" 'BEGIN {
    printf "%-34s %11.1f ms %11.1f ms %14.2f  at most 1.15: %s\n", "start-up, exec to first frame",
        g, b, g / b, g / b <= 1.15 ? "met" : "missed" }'
awk -v g="$game_mib" -v b="$bare_mib" 'BEGIN {
    printf "%-34s %10.2f MiB %10.2f MiB %10.2f MiB  at most +3 MiB: %s\n", "peak resident memory",
        g, b, g - b, g - b <= 3 ? "met" : "missed" }'
for row in "reset, painted|BM_Reset/painted:1|at most 2" "reset, unpainted|BM_Reset/painted:0|" \
    "game of 30 drops, painted|BM_Game/painted:1|" "game of 30 drops, unpainted|BM_Game/painted:0|"; do
    IFS='|' read -r label name target <<<"$row"
    if ! read -r ratio measured base < <(figure "$name"); then
        printf '%-34s %14s\n' "$label" "not measured"
        continue
    fi
    verdict=
    if [ -n "$target" ]; then
        verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN {
            split(t, w, " "); printf "%s: %s", t, r <= w[3] ? "met" : "missed" }')
    fi
    printf '%-34s %11.1f us %11.1f us %14.2f  %s\n' "$label" "$measured" "$base" "$ratio" \
        "$verdict"
done
if [ -n "$have_callgrind" ]; then
    for pair in "reset|reset|floor-reset" "game of 30 drops|game|floor-game"; do
        IFS='|' read -r label what floor <<<"$pair"
        awk -v l="$label, instructions" -v m="$(instructions "$what")" \
            -v f="$(instructions "$floor")" 'BEGIN {
            printf "%-34s %12.2f M %12.2f M %14.2f\n", l, m / 1e6, f / 1e6, m / f }'
    done
fi
awk '$1 == "resets" { v[$2] = $4 } END {
    printf "%-34s %s MiB after 0, 100, 1,000 and 10,000 resets (growth %+.2f MiB)\n",
        "resident memory over resets", v[0] " / " v[100] " / " v[1000] " / " v[10000],
        v[10000] - v[100] }' "$work/memory"
