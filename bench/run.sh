#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Runs every benchmark of bench/ and ends with one table: each figure of the game beside its
# floor, measured in the same run, and beside its target, marked met or missed (bench/README.md
# says what each figure and floor is). Then where the instructions of start-up go.
#
#   bench/run.sh [build-dir]            (default: build-bench next to this folder's parent)
#   MOZARO_STARTUP_ROUNDS=40            rounds of start-up timing (startup.sh)
#   MOZARO_COLD_ROUNDS=12               rounds of cold and warm starts (startup.sh)
#   MOZARO_CALLGRIND_STARTS=3           callgrind runs of each start-up (startup.sh)
#   MOZARO_BENCH_REPETITIONS=5          repetitions of each Google Benchmark
#   MOZARO_CALLGRIND_RUNS=10            counted runs of each piece of work under callgrind
#   MOZARO_FLOOD_ROUNDS=10000           rounds of input for the memory under a flood (flood.sh)
#   MOZARO_FLOOD_LIMIT_S=300            how long the flooded program may take (flood.sh)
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
started=$(date +%s)

# shellcheck source=bench/xvfb.sh
. "$here/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfbs; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
results=$work/results
: >"$results"

echo "== start-up: bash bench/startup.sh $build"
bash "$here/startup.sh" "$build" "$results"

# board PLATFORM FILE [ARGUMENT...]: the board benchmarks, with their JSON in FILE.
board()
{
    local platform=$1 out=$2
    shift 2
    QT_QPA_PLATFORM=$platform "$board" --benchmark_repetitions="$repetitions" \
        --benchmark_report_aggregates_only=true --benchmark_color=false \
        --benchmark_out="$out" --benchmark_out_format=json "$@" 2>/dev/null
}
echo
echo "== reset and game, offscreen: QT_QPA_PLATFORM=offscreen $board" \
    "--benchmark_repetitions=$repetitions --benchmark_report_aggregates_only=true"
board offscreen "$work/offscreen.json"

x_display=
start_xvfb x_display
echo
echo "== reset on an X server: DISPLAY=$x_display QT_QPA_PLATFORM=xcb $board" \
    "--benchmark_filter='BM_(Floor_)?Reset' --benchmark_repetitions=$repetitions"
DISPLAY=$x_display board xcb "$work/xcb.json" --benchmark_filter='BM_(Floor_)?Reset'

echo
echo "== memory over resets: QT_QPA_PLATFORM=offscreen $board --memory-over-resets"
QT_QPA_PLATFORM=offscreen "$board" --memory-over-resets 2>/dev/null | tee "$work/memory"

# The instructions of the reset and the game do not depend on the time they take, so they are
# counted while the flood runs.
have_callgrind=
if command -v valgrind >/dev/null 2>&1; then
    have_callgrind=yes
    counting=()
    for what in reset floor-reset game floor-game; do
        QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --toggle-collect='*countedWork*' \
            --callgrind-out-file="$work/$what.callgrind" "$board" --count "$what" "$counted" \
            >"$work/$what.log" 2>&1 &
        counting+=($!)
    done
fi
echo
echo "== memory under any input rate: bash bench/flood.sh $build"
bash "$here/flood.sh" "$build" "$results"
if [ -n "$have_callgrind" ]; then
    wait "${counting[@]}"
    echo
    echo "== instructions: valgrind --tool=callgrind --toggle-collect='*countedWork*'" \
        "$board --count WORK $counted"
    for what in reset floor-reset game floor-game; do
        awk -v w="$what" -v n="$counted" '/^totals:/ {
            printf "%-12s %14d instructions in %d runs, %12.0f per run\n", w, $2, n, $2 / n
            printf "count_%s %.0f\n", w, $2 / n >> "'"$results"'" }' "$work/$what.callgrind"
    done
fi

# The medians of the board benchmarks, or their single runs: "NAME REAL CPU" in microseconds.
medians()
{
    awk '/"name":/ { name = $2; gsub(/[",]/, "", name) }
        /"real_time":/ { real = $2; gsub(/,/, "", real) }
        /"cpu_time":/ { cpu = $2; gsub(/,/, "", cpu)
            if (name ~ /_median$/) { sub(/_median$/, "", name); median[name] = real " " cpu }
            else if (name !~ /_(mean|stddev|cv)$/) single[name] = real " " cpu }
        END {
            for (n in median) print n, median[n]
            for (n in single) if (!(n in median)) print n, single[n] }' "$1"
}
{
    medians "$work/offscreen.json" | sed 's/^/offscreen_/'
    medians "$work/xcb.json" | sed 's/^/xcb_/'
    awk '$1 == "resets" { printf "resets_%d %s\n", $2, $4 }' "$work/memory"
} >>"$results"

# ---------------------------------------------------------------------------------------------
# The table.
value()
{
    awk -v n="$1" -v c="${2:-2}" '$1 == n { print $c; exit }' "$results"
}
# row LABEL MOZARO FLOOR RATIO TARGET VERDICT
row()
{
    printf '%-44s %14s %22s %24s %-10s %s\n' "$@"
}
# A ratio with its interval, and whether it meets a target of at most LIMIT.
verdict()
{
    awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "missed") }'
}
fmt()
{
    awk -v f="$1" -v v="$2" 'BEGIN { printf f, v }'
}
ratio()
{
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

echo
echo "== summary"
row figure mozaro floor "ratio / difference" target verdict
row ---- ---- ---- ---- ---- ----
# Start-up.
r=$(value first_frame_ratio_bare 2)
row "start-up: exec to first frame (Xvfb)" "$(fmt '%.1f ms' "$(value first_frame_ms_game)")" \
    "bare $(fmt '%.1f ms' "$(value first_frame_ms_bare)")" \
    "$(fmt '%.2f' "$r") [$(fmt '%.2f' "$(value first_frame_ratio_bare 3)"), $(fmt '%.2f' "$(value first_frame_ratio_bare 4)")]" \
    "<= 1.15" "$(verdict "$r" 1.15)"
row "  beside the bare window with text" "" \
    "text $(fmt '%.1f ms' "$(value first_frame_ms_text)")" \
    "$(fmt '%.2f' "$(value first_frame_ratio_text 2)") [$(fmt '%.2f' "$(value first_frame_ratio_text 3)"), $(fmt '%.2f' "$(value first_frame_ratio_text 4)")]" \
    "" ""
if [ -n "$(value instructions_game)" ]; then
    ig=$(value instructions_game)
    ib=$(value instructions_bare)
    it=$(value instructions_text)
    ii=$(value instructions_game_idle)
    row "start-up: instructions to first frame" "$(fmt '%.2f M' "$(awk -v v="$ig" 'BEGIN { print v / 1e6 }')")" \
        "bare $(fmt '%.2f M' "$(awk -v v="$ib" 'BEGIN { print v / 1e6 }')")" "$(ratio "$ig" "$ib")" \
        "<= 1.5" "$(verdict "$(ratio "$ig" "$ib")" 1.5)"
    row "  beside the bare window with text" "" \
        "text $(fmt '%.2f M' "$(awk -v v="$it" 'BEGIN { print v / 1e6 }')")" "$(ratio "$ig" "$it")" "" ""
    row "  left idle 3 s past its first frame" "$(fmt '%.2f M' "$(awk -v v="$ii" 'BEGIN { print v / 1e6 }')")" \
        "" "$(awk -v a="$ii" -v b="$ig" 'BEGIN { printf "%+.2f %%", (a - b) / b * 100 }')" "" ""
fi
pg=$(value peak_kib_game)
pb=$(value peak_kib_bare)
pt=$(value peak_kib_text)
dm=$(awk -v a="$pg" -v b="$pb" 'BEGIN { printf "%.2f", (a - b) / 1024 }')
row "start-up: peak resident memory" "$(fmt '%.2f MiB' "$(awk -v v="$pg" 'BEGIN { print v / 1024 }')")" \
    "bare $(fmt '%.2f MiB' "$(awk -v v="$pb" 'BEGIN { print v / 1024 }')")" "$(fmt '%+.2f MiB' "$dm")" \
    "<= +4 MiB" "$(verdict "$dm" 4)"
row "  beside the bare window with text" "" \
    "text $(fmt '%.2f MiB' "$(awk -v v="$pt" 'BEGIN { print v / 1024 }')")" \
    "$(awk -v a="$pg" -v b="$pt" 'BEGIN { printf "%+.2f MiB", (a - b) / 1024 }')" "" ""
if [ -n "$(value cold_ratio_game)" ]; then
    rc=$(value cold_ratio_game 2)
    row "start-up: cold font cache, against warm" "$(fmt '%.1f ms' "$(value cold_ms_game)")" \
        "warm $(fmt '%.1f ms' "$(value warm_ms_game)")" \
        "$(fmt '%.2f' "$rc") [$(fmt '%.2f' "$(value cold_ratio_game 3)"), $(fmt '%.2f' "$(value cold_ratio_game 4)")]" \
        "<= 1.5" "$(verdict "$rc" 1.5)"
    row "  the bare window with text, cold/warm" "" \
        "$(fmt '%.1f' "$(value cold_ms_text)") / $(fmt '%.1f ms' "$(value warm_ms_text)")" \
        "$(fmt '%.2f' "$(value cold_ratio_text 2)") [$(fmt '%.2f' "$(value cold_ratio_text 3)"), $(fmt '%.2f' "$(value cold_ratio_text 4)")]" \
        "" ""
fi
# The clear button and the game.
if [ -n "$have_callgrind" ]; then
    cr=$(value count_reset)
    cf=$(value count_floor-reset)
    row "reset with repaint: instructions" "$(fmt '%.2f M' "$(awk -v v="$cr" 'BEGIN { print v / 1e6 }')")" \
        "$(fmt '%.2f M' "$(awk -v v="$cf" 'BEGIN { print v / 1e6 }')")" "$(ratio "$cr" "$cf")" \
        "<= 1.5" "$(verdict "$(ratio "$cr" "$cf")" 1.5)"
fi
# bench NAME LABEL COLUMN(2 real, 3 cpu) PREFIX
bench_row()
{
    local name=$1 label=$2 column=$3 prefix=$4 floor measured base
    floor=${name/BM_/BM_Floor_}
    measured=$(value "${prefix}_$name" "$column")
    base=$(value "${prefix}_$floor" "$column")
    if [ -z "$measured" ] || [ -z "$base" ]; then
        row "$label" "not measured" "" "" "" ""
        return
    fi
    row "$label" "$(fmt '%.1f us' "$measured")" "$(fmt '%.1f us' "$base")" "$(ratio "$measured" "$base")" "" ""
}
bench_row BM_Reset/painted:1 "reset with repaint: time, offscreen" 2 offscreen
bench_row BM_Reset/painted:1 "reset with repaint: CPU, offscreen" 3 offscreen
bench_row BM_Reset/painted:1 "reset with repaint: CPU, Xvfb" 3 xcb
bench_row BM_Reset/painted:1 "reset with repaint: time, Xvfb" 2 xcb
bench_row BM_Reset/painted:0 "reset unpainted: CPU, offscreen" 3 offscreen
bench_row BM_Reset/painted:0 "reset unpainted: CPU, Xvfb" 3 xcb
bench_row BM_Game/painted:1 "game of 30 drops with repaints: CPU" 3 offscreen
if [ -n "$have_callgrind" ]; then
    cg=$(value count_game)
    cfg=$(value count_floor-game)
    row "game of 30 drops: instructions" "$(fmt '%.2f M' "$(awk -v v="$cg" 'BEGIN { print v / 1e6 }')")" \
        "$(fmt '%.2f M' "$(awk -v v="$cfg" 'BEGIN { print v / 1e6 }')")" "$(ratio "$cg" "$cfg")" "" ""
fi
row "memory over 10,000 resets (offscreen)" \
    "$(fmt '%.2f' "$(value resets_100)") -> $(fmt '%.2f MiB' "$(value resets_10000)")" \
    "after 100 -> 10,000" \
    "$(awk -v a="$(value resets_10000)" -v b="$(value resets_100)" 'BEGIN { printf "%+.2f MiB", a - b }')" \
    "" ""
pp=$(value paced_peak_kib)
for mode in flood steady; do
    fp=$(value "${mode}_peak_kib")
    df=$(awk -v a="$fp" -v b="$pp" 'BEGIN { printf "%.2f", (a - b) / 1024 }')
    busy=
    [ "$(value "${mode}_drained")" = yes ] || busy=" (busy)"
    case $mode in
    flood) label="memory: peak under a flood of input" ;;
    steady) label="  under a round every $(value steady_us) us" ;;
    esac
    row "$label" "$(fmt '%.2f MiB' "$(awk -v v="$fp" 'BEGIN { print v / 1024 }')")$busy" \
        "paced $(fmt '%.2f MiB' "$(awk -v v="$pp" 'BEGIN { print v / 1024 }')")" \
        "$(fmt '%+.2f MiB' "$df")" "<= +2 MiB" "$(verdict "$df" 2)"
done
echo
echo "Start-up: $(value rounds) rounds; cold: $(value cold_rounds) rounds; ratios are medians of" \
    "per-round ratios with 95 % bootstrap intervals. Flood: $(value flood_rounds) resets and" \
    "as many drops; the program stood idle again after" \
    "$(awk -v f="$(value flood_done_ms)" -v s="$(value steady_done_ms)" -v p="$(value paced_done_ms)" \
        'BEGIN { printf "%.1f s flooded, %.1f s steady, %.1f s paced", f / 1000, s / 1000, p / 1000 }')" \
    "(busy: still busy at the limit, its peak so far)."
if grep -q '^group ' "$results"; then
    echo
    echo "== where the instructions from exec to the first frame go (millions)"
    sed -n 's/^group //p' "$results"
fi
echo
echo "run.sh took $(($(date +%s) - started)) s"
