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
#   MOZARO_PHOTO_ROUNDS=24              rounds of the start with a picture file (photo.sh)
set -euo pipefail
# shellcheck source=bench/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
repetitions=${MOZARO_BENCH_REPETITIONS:-5}
counted=${MOZARO_CALLGRIND_RUNS:-10}
board=$build/bench/mozaro_board_benchmarks
if [ ! -x "$board" ]; then
    echo "run.sh: $board is missing; build with -DMOZARO_BENCHMARKS=ON and BUILD_TESTING=ON" >&2
    exit 1
fi
started=$(date +%s)
results=$work/results
: >"$results"

echo "== start-up: bash bench/startup.sh $build"
bash "$here/startup.sh" "$build" "$results"

# A game that refuses the picture files, or does not show their pieces, fails the run at its end,
# after every other figure is measured.
echo
echo "== opening a picture file: bash bench/photo.sh $build"
photo_failed=
bash "$here/photo.sh" "$build" "$results" || photo_failed=yes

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

# The window after three resets of the game and of its floor, from the same seed, as each
# platform shows it.
echo
for platform in offscreen xcb; do
    echo "== the window after a reset against the floor's: QT_QPA_PLATFORM=$platform $board" \
        "--compare-reset"
    compared=$(DISPLAY=$x_display QT_QPA_PLATFORM=$platform "$board" --compare-reset "$work" \
        2>/dev/null) || true
    echo "$compared"
    case $compared in
    "reset frames identical") echo "reset_pixels_$platform identical" >>"$results" ;;
    *) echo "reset_pixels_$platform differ" >>"$results" ;;
    esac
done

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
    for what in reset floor-reset; do
        callgrind_annotate --inclusive=yes --threshold=100 "$work/$what.callgrind" \
            >"$work/$what.inclusive" 2>/dev/null
    done
    "$here/instruction_groups.sh" --reset "$work" "$counted" >"$work/reset_groups"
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
    printf '%-59s %14s %22s %24s %-10s %s\n' "$@"
}
# verdict VALUE TARGET [REQUIRED]: whether VALUE is at most TARGET, and if not, whether it is at
# most what is required at the least.
verdict()
{
    awk -v v="$1" -v t="$2" -v r="${3:-}" 'BEGIN {
        if (v <= t) print "met"
        else if (r == "") print "missed"
        else printf "missed (required <= %s: %s)\n", r, v <= r ? "met" : "missed" }'
}
fmt()
{
    awk -v f="$1" -v v="$2" 'BEGIN { printf f, v }'
}
# ratio A B [DIGITS]: A / B, with two decimals unless told (the verdicts judge four).
ratio()
{
    awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN { printf "%.*f", d, a / b }'
}
millions()
{
    awk -v v="$1" 'BEGIN { printf "%.2f M", v / 1e6 }'
}
mib()
{
    awk -v v="$1" 'BEGIN { printf "%.2f MiB", v / 1024 }'
}
# kib_over A B: A - B, in MiB.
kib_over()
{
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (a - b) / 1024 }'
}
# interval NAME: a ratio with its 95 % interval, from the line "NAME RATIO LOW HIGH".
interval()
{
    echo "$(fmt '%.2f' "$(value "$1" 2)") [$(fmt '%.2f' "$(value "$1" 3)"), $(fmt '%.2f' "$(value "$1" 4)")]"
}

# in_the_way VERDICT TEXT: under a goal missed, what stands in its way.
in_the_way()
{
    case $1 in
    met) ;;
    *) printf '    in the way: %s\n' "$2" ;;
    esac
}
# group_value TEXT COLUMN: a figure of the start-up table of instructions (COLUMN 1 the game's,
# 2 the floor's), from its row that holds TEXT.
group_value()
{
    awk -v t="$1" -v c="$2" '$1 == "group" && index($0, t) { print $(NF - 4 + c); exit }' "$results"
}
# beyond_floor LIBRARY: the game's instructions in the library's own code beyond the floor's.
beyond_floor()
{
    awk -v a="$(group_value "$1" 1)" -v b="$(group_value "$1" 2)" \
        'BEGIN { printf "%+.2f M", a - b }'
}

echo
echo "== summary"
row figure mozaro floor "ratio / difference" target verdict
row ---- ---- ---- ---- ---- ----
# Start-up, against the window's own floor; the bare windows show what any window and any text
# cost.
r=$(value first_frame_ratio_floor 2)
row "start-up: exec to first frame (Xvfb)" "$(fmt '%.1f ms' "$(value first_frame_ms_game)")" \
    "floor $(fmt '%.1f ms' "$(value first_frame_ms_floor)")" "$(interval first_frame_ratio_floor)" \
    "<= 1.05" "$(verdict "$r" 1.05)"
in_the_way "$(verdict "$r" 1.05)" "the times move with the machine's load: see the interval"
row "  beside the bare window" "" "bare $(fmt '%.1f ms' "$(value first_frame_ms_bare)")" \
    "$(interval first_frame_ratio_bare)" "" ""
row "  beside the bare window with text" "" \
    "text $(fmt '%.1f ms' "$(value first_frame_ms_text)")" "$(interval first_frame_ratio_text)" "" ""
row "  the floor beside the bare window" "" "" "$(interval first_frame_ratio_floor_bare)" "" ""
if [ -n "$(value instructions_game)" ]; then
    ig=$(value instructions_game)
    if_=$(value instructions_floor)
    ib=$(value instructions_bare)
    it=$(value instructions_text)
    ii=$(value instructions_game_idle)
    v=$(verdict "$(ratio "$ig" "$if_" 4)" 1.10 1.12)
    row "start-up: instructions to first frame" "$(millions "$ig")" "floor $(millions "$if_")" \
        "$(ratio "$ig" "$if_" 3)" "<= 1.10" "$v"
    in_the_way "$v" "the controls made ($(group_value Ui::Mozaro::setupUi 1) M in setupUi, of which\
 the picture $(group_value formrt::decodeJpeg 1) M), shown ($(group_value formrt::Form::Show 1) M)\
 and loaded ($(group_value Mozaro::BuildBoard 1) M in Form_Load); beyond the floor's, in Qt Core\
 $(beyond_floor "Qt Core"), Qt Gui $(beyond_floor "Qt Gui"), Qt Widgets $(beyond_floor "Qt Widgets"),\
 the C and C++ libraries $(beyond_floor "C and C++"), the loader $(beyond_floor "dynamic loader")\
 (the tables at the end)"
    row "  beside the bare window" "" "bare $(millions "$ib")" "$(ratio "$ig" "$ib")" "" ""
    row "  beside the bare window with text" "" "text $(millions "$it")" "$(ratio "$ig" "$it")" "" ""
    row "  the floor beside the bare window" "" "" "$(ratio "$if_" "$ib")" "" ""
    row "  left idle 3 s past its first frame" "$(millions "$ii")" "" \
        "$(awk -v a="$ii" -v b="$ig" 'BEGIN { printf "%+.2f %%", (a - b) / b * 100 }')" "" ""
fi
pg=$(value peak_kib_game)
pf=$(value peak_kib_floor)
dm=$(kib_over "$pg" "$pf")
# Required: no more than the +1.88 MiB of release 1.1.0's main line.
v=$(verdict "$dm" 1.5 1.88)
row "start-up: peak resident memory" "$(mib "$pg")" "floor $(mib "$pf")" "$(fmt '%+.2f MiB' "$dm")" \
    "<= +1.5 MiB" "$v"
in_the_way "$v" "200 ms after the first frame, $(kib_over "$(value resident_kib_game 2)" \
    "$(value resident_kib_floor 2)") MiB more anonymous memory than the floor (the controls'\
 widgets and their data, Qt's own for them) and $(kib_over "$(value resident_kib_game 3)" \
    "$(value resident_kib_floor 3)") MiB more of mapped files (the game's code, the libraries'\
 pages it touches)"
row "  beside the bare window" "" "bare $(mib "$(value peak_kib_bare)")" \
    "$(fmt '%+.2f MiB' "$(kib_over "$pg" "$(value peak_kib_bare)")")" "" ""
row "  beside the bare window with text" "" "text $(mib "$(value peak_kib_text)")" \
    "$(fmt '%+.2f MiB' "$(kib_over "$pg" "$(value peak_kib_text)")")" "" ""
pixels=$(value floor_pixels)
row "start-up: first frame against the floor's" "${pixels//_/ }" "" "" "identical" \
    "$([ "$pixels" = identical ] && echo met || echo missed)"
if [ -n "$(value cold_ratio_game)" ]; then
    rc=$(value cold_ratio_game 2)
    row "start-up: cold font cache, against warm" "$(fmt '%.1f ms' "$(value cold_ms_game)")" \
        "warm $(fmt '%.1f ms' "$(value warm_ms_game)")" "$(interval cold_ratio_game)" \
        "<= 1.5" "$(verdict "$rc" 1.5)"
    row "  the bare window with text, cold/warm" "" \
        "$(fmt '%.1f' "$(value cold_ms_text)") / $(fmt '%.1f ms' "$(value warm_ms_text)")" \
        "$(interval cold_ratio_text)" "" ""
fi
# Opening a player's picture file: the start with a 24-megapixel JPEG or PNG against the plain
# start and against its sequential floor (the window's floor, then the decoder alone).
# shown KIND: what the first frame with the file showed, as photo.sh saw it.
shown()
{
    sed -n "s/^photo_shown_$1 //p" "$results"
}
# photo_group FUNCTION LABEL: a figure of photo.sh's table of instructions, of the function's row
# and the column with that label (mozaro, JPEG or PNG).
photo_group()
{
    awk -v f="$1" -v l="$2" '
        $1 == "photo_group" && /what it does/ {
            for (i = NF; i > 0 && $i != "does)"; --i) { }
            for (j = i + 1; j <= NF; ++j) if ($j == l) column = j - NF
            next }
        $1 == "photo_group" && index($0, " " f " (") { print $(NF + column); exit }' "$results"
}
# photo_beyond FUNCTION: the JPEG's start's instructions in the function beyond the plain start's.
photo_beyond()
{
    awk -v a="$(photo_group "$1" JPEG)" -v b="$(photo_group "$1" mozaro)" \
        'BEGIN { printf "%.3f", a - b }'
}
# refused_row LABEL KIND: a row of a file (KIND jpeg or png) that the game did not show, failed.
refused_row()
{
    local file=photo.jpg
    [ "$2" = png ] && file=photo.png
    row "$1" "not shown" "" "" "" "FAILED"
    printf '    in the way: mozaro %s showed %s\n' "$file" "$(shown "$2")"
}
if [ -n "$(value photo_ms_plain)" ]; then
    plain_ms=$(value photo_ms_plain)
    plain_kib=$(value photo_peak_kib_plain)
    if [ "$(shown jpeg)" = "the file's pieces" ]; then
        r=$(value photo_ratio_jpeg_plain 2)
        v=$(verdict "$r" 1.3)
        row "picture file: JPEG first frame against the plain start" \
            "$(fmt '%.1f ms' "$(value photo_ms_jpeg)")" "plain $(fmt '%.1f ms' "$plain_ms")" \
            "$(interval photo_ratio_jpeg_plain)" "<= 1.3" "$v"
        in_the_way "$v" "the file adds $(fmt '%.1f' "$(value photo_ratio_jpeg_added 2)") ms \
[$(fmt '%.1f' "$(value photo_ratio_jpeg_added 3)"), $(fmt '%.1f' "$(value photo_ratio_jpeg_added 4)")]\
 to the plain start, where djpeg -scale 1/8 alone takes $(fmt '%.1f' "$(value photo_ms_djpeg)") ms;\
 $(millions "$(awk -v a="$(value photo_instructions_jpeg)" -v b="$(value photo_instructions_plain)" \
    'BEGIN { print a - b }')") instructions more than the plain start: reading the file\
 $(photo_group formrt::readPictureFile JPEG) M, decoding and cutting it\
 $(photo_group formrt::decodePicture JPEG) M (Qt's reader $(photo_group QImageReader::read JPEG) M,\
 of which libjpeg's rows $(photo_beyond jpeg_read_scanlines) M and scaling\
 $(photo_group QImage::scaled JPEG) M; finding the format $(photo_group QImageReader::canRead JPEG) M;\
 the rest $(awk -v d="$(photo_group formrt::decodePicture JPEG)" \
    -v r="$(photo_group QImageReader::read JPEG)" -v c="$(photo_group QImageReader::canRead JPEG)" \
    'BEGIN { printf "%.3f", d - r - c }') M), loading the image plugins\
 $(photo_beyond QFactoryLoader::instance) M more (the table at the end)"
        r=$(value photo_ratio_jpeg_floor 2)
        v=$(verdict "$r" 1.1)
        row "picture file: JPEG first frame against its sequential floor" \
            "$(fmt '%.1f ms' "$(value photo_ms_jpeg)")" \
            "floor+djpeg $(fmt '%.1f ms' "$(value photo_ratio_floor_jpeg 2)")" \
            "$(interval photo_ratio_jpeg_floor)" "<= 1.1" "$v"
        in_the_way "$v" "beyond the floor and djpeg, the plain start beyond the floor's\
 ($(fmt '%.1f' "$plain_ms") against $(fmt '%.1f ms' "$(value photo_ms_floor)")) and the file's\
 $(fmt '%.1f' "$(value photo_ratio_jpeg_added 2)") ms beyond the plain start against djpeg's\
 $(fmt '%.1f ms' "$(value photo_ms_djpeg)")"
    else
        refused_row "picture file: JPEG first frame against the plain start" jpeg
        refused_row "picture file: JPEG first frame against its sequential floor" jpeg
    fi
    row "  its sequential floor against the plain start" "" \
        "floor+djpeg $(fmt '%.1f ms' "$(value photo_ratio_floor_jpeg 2)")" \
        "$(interval photo_ratio_floor_jpeg_plain)" "" ""
    if [ "$(shown png)" = "the file's pieces" ]; then
        row "picture file: PNG first frame against its sequential floor" \
            "$(fmt '%.1f ms' "$(value photo_ms_png)")" \
            "floor+pngtopnm $(fmt '%.1f ms' "$(value photo_ratio_floor_png 2)")" \
            "$(interval photo_ratio_png_floor)" "" ""
        row "  against the plain start" "" "plain $(fmt '%.1f ms' "$plain_ms")" \
            "$(interval photo_ratio_png_plain)" "" ""
    else
        refused_row "picture file: PNG first frame against its sequential floor" png
    fi
    row "  its sequential floor against the plain start" "" \
        "floor+pngtopnm $(fmt '%.1f ms' "$(value photo_ratio_floor_png 2)")" \
        "$(interval photo_ratio_floor_png_plain)" "" ""
    if [ "$(shown jpeg)" = "the file's pieces" ]; then
        dm=$(kib_over "$(value photo_peak_kib_jpeg)" "$plain_kib")
        v=$(verdict "$dm" 8)
        row "picture file: peak memory with the JPEG" "$(mib "$(value photo_peak_kib_jpeg)")" \
            "plain $(mib "$plain_kib")" "$(fmt '%+.2f MiB' "$dm")" "<= +8 MiB" "$v"
        in_the_way "$v" "the file is $(mib "$(awk -v b="$(value photo_bytes_jpeg)" \
            'BEGIN { print b / 1024 }')"), read whole; 200 ms after the first frame,\
 $(kib_over "$(value photo_resident_kib_jpeg 2)" "$(value photo_resident_kib_plain 2)") MiB more\
 anonymous memory than the plain start and $(kib_over "$(value photo_resident_kib_jpeg 3)" \
            "$(value photo_resident_kib_plain 3)") MiB more of mapped files (the image plugin,\
 libjpeg)"
    else
        refused_row "picture file: peak memory with the JPEG" jpeg
    fi
    if [ "$(shown png)" = "the file's pieces" ]; then
        row "  with the PNG" "$(mib "$(value photo_peak_kib_png)")" "plain $(mib "$plain_kib")" \
            "$(fmt '%+.2f MiB' "$(kib_over "$(value photo_peak_kib_png)" "$plain_kib")")" "" ""
    fi
fi
# The clear button and the game.
if [ -n "$have_callgrind" ]; then
    cr=$(value count_reset)
    cf=$(value count_floor-reset)
    v=$(verdict "$(ratio "$cr" "$cf" 4)" 1.3 1.6)
    row "reset with repaint: instructions" "$(millions "$cr")" "$(millions "$cf")" \
        "$(ratio "$cr" "$cf" 3)" "<= 1.3" "$v"
    reset_group()
    {
        awk -v t="$1" -v c="$2" 'index($0, t) { print $(NF - 2 + c); exit }' "$work/reset_groups"
    }
    in_the_way "$v" "the design's steps through the runtime, $(reset_group formrt::Form::dispatch 1) M\
 against the floor's deal of $(reset_group bench::ResetFloor::dealAnew 2) M, and the repaint,\
 $(reset_group QWidgetRepaintManager::paintAndFlush 1) M against $(reset_group \
    QWidgetRepaintManager::paintAndFlush 2) M (the table at the end)"
fi
for platform in offscreen xcb; do
    pixels=$(value "reset_pixels_$platform")
    row "reset: window against the floor's ($platform)" "${pixels:-not compared}" "" "" \
        "identical" "$([ "$pixels" = identical ] && echo met || echo missed)"
done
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
    row "game of 30 drops: instructions" "$(millions "$cg")" "$(millions "$cfg")" \
        "$(ratio "$cg" "$cfg")" "" ""
fi
row "memory over 10,000 resets (offscreen)" \
    "$(fmt '%.2f' "$(value resets_100)") -> $(fmt '%.2f MiB' "$(value resets_10000)")" \
    "after 100 -> 10,000" \
    "$(awk -v a="$(value resets_10000)" -v b="$(value resets_100)" 'BEGIN { printf "%+.2f MiB", a - b }')" \
    "" ""
# flood_row LABEL MODE PACED-MODE [TARGET REQUIRED]: a peak under input against the paced peak.
flood_row()
{
    local peak paced difference busy=
    peak=$(value "${2}_peak_kib")
    paced=$(value "${3}_peak_kib")
    difference=$(kib_over "$peak" "$paced")
    [ "$(value "${2}_drained")" = yes ] || busy=" (busy)"
    row "$1" "$(mib "$peak")$busy" "paced $(mib "$paced")" "$(fmt '%+.2f MiB' "$difference")" \
        "${4:+<= +$4 MiB}" "${4:+$(verdict "$difference" "$4" "$5")}"
}
flood_row "memory: peak under a flood of input" flood paced 8 18
in_the_way "$(verdict "$(kib_over "$(value flood_peak_kib)" "$(value paced_peak_kib)")" 8)" \
    "the window that only counts the same input holds $(kib_over "$(value count_flood_peak_kib)" \
    "$(value count_paced_peak_kib)") MiB over its paced run: Qt's X reader reads the backlog into\
 the program as fast as the server sends it (bench/README.md)"
done_s=$(awk -v v="$(value flood_done_ms)" 'BEGIN { printf "%.1f", v / 1000 }')
row "  the flood worked off" "$done_s s" "" "" "<= 20 s" \
    "$([ "$(value flood_drained)" = yes ] && verdict "$done_s" 20 || echo "missed (busy)")"
flood_row "  under a round every $(value steady_us) us" steady paced
flood_row "  the floor under the flood, idle" count_flood count_paced
flood_row "  the floor, busy $(value busy_us) us per event" count_busy count_paced
echo
echo "Start-up: $(value rounds) rounds; cold: $(value cold_rounds) rounds; ratios are medians of" \
    "per-round ratios with 95 % bootstrap intervals. Flood: $(value flood_rounds) resets and" \
    "as many drops; the program stood idle again after" \
    "$(awk -v f="$(value flood_done_ms)" -v s="$(value steady_done_ms)" -v p="$(value paced_done_ms)" \
        'BEGIN { printf "%.1f s flooded, %.1f s steady, %.1f s paced", f / 1000, s / 1000, p / 1000 }')," \
    "the busy floor after $(awk -v b="$(value count_busy_done_ms)" 'BEGIN { printf "%.1f s", b / 1000 }')" \
    "(busy: still busy at the limit, its peak so far). Picture files: $(value photo_rounds)" \
    "rounds; a sequential floor is the floor's first frame and the decoder's time of the same" \
    "round."
if [ -s "$work/reset_groups" ]; then
    echo
    echo "== where the instructions of one reset go (millions, inclusive)"
    cat "$work/reset_groups"
fi
if grep -q '^photo_group ' "$results"; then
    echo
    echo "== where the instructions to the first frame with a picture file go (millions, inclusive)"
    sed -n 's/^photo_group //p' "$results"
fi
if grep -q '^group ' "$results"; then
    echo
    echo "== where the instructions from exec to the first frame go (millions)"
    sed -n 's/^group //p' "$results"
fi
echo
echo "run.sh took $(($(date +%s) - started)) s"
if [ -n "$photo_failed" ]; then
    echo "run.sh: the game did not show the picture files' pieces (the rows \"picture file\")" >&2
    exit 1
fi
