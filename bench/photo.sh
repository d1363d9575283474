#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Opening a player's picture: the game started with a photograph of 24 megapixels (6000 x 4000),
# as a JPEG and as a PNG, beside the plain start and beside the least work that shows a picture
# of that file: the window's own floor (mozaro_floor_window) and, after it, Debian's decoder of
# the same file, each timed alone in the same round. Everything runs in an X server of the
# script's own, as in startup.sh.
#
#   - The files: mozaro_photo paints a landscape that compresses as a photograph does (smooth
#     sky, fractal texture, sensor noise; the same seed gives the same pixels) and writes it as a
#     baseline JPEG of quality 90, 4:2:0, and as an 8-bit RGB PNG, into the script's own folder.
#   - Whether the game takes the file: its first frame with the file (mozaro_first_frame
#     --frame) must differ from the plain start's and show the 30 pieces of the file's
#     300 x 250 cut in its tray slots (mozaro_photo --pieces-of). A program that refuses the
#     file, or shows the built-in picture (mozaro_floor_window --deal-of finds its pieces), is
#     reported so and never timed: the script then ends
#     with status 1, after the rest is measured.
#   - Exec to the first frame: rounds of mozaro, mozaro photo.jpg, mozaro photo.png, the floor,
#     djpeg -scale 1/8 photo.jpg and pngtopnm photo.png (each decoder writing to /dev/null,
#     timed by mozaro_exec_time from the fork to its end); from one round to the next their
#     order turns by one place, and it is reversed every other time round. The sequential floor
#     of a file in a round is the floor's first frame plus that decoder's time; each figure is
#     the median of the per-round ratios, with a 95 % bootstrap interval of that median.
#   - Peak resident memory (VmHWM, 200 ms after the first frame) of the same runs.
#   - Instructions from exec to the first frame of the three starts under callgrind (when
#     valgrind is installed), and where the file's go.
#
#   bench/photo.sh [build-dir] [results-file]   (default: build-bench next to this folder)
#   MOZARO_PHOTO_ROUNDS=24      rounds, after one unmeasured run of each
#   MOZARO_PHOTO_SEED=1         the seed of the photograph
#   MOZARO_PHOTO_CALLGRIND=1    0: no instruction counts
#
# The results file, when given, gets one line per figure for run.sh: NAME VALUE [LOW HIGH].
set -euo pipefail
# shellcheck source=bench/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
rounds=${MOZARO_PHOTO_ROUNDS:-24}
seed=${MOZARO_PHOTO_SEED:-1}
callgrind=${MOZARO_PHOTO_CALLGRIND:-1}

waiter=$build/bench/mozaro_first_frame
stopwatch=$build/bench/mozaro_exec_time
maker=$build/bench/mozaro_photo
game=$build/mozaro
floor=$build/bench/mozaro_floor_window
require_built "$waiter" "$stopwatch" "$maker" "$game" "$floor"
for tool in djpeg pngtopnm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "photo.sh: $tool is missing (libjpeg-turbo-progs, netpbm: scripts/setup.sh ci)" >&2
        exit 1
    fi
done
display=
start_xvfb display
export DISPLAY=$display
jpeg=$work/photo.jpg
png=$work/photo.png
# file_of KIND: the file of a kind, jpeg or png.
file_of()
{
    case $1 in
    jpeg) echo "$jpeg" ;;
    png) echo "$png" ;;
    esac
}

# ---------------------------------------------------------------------------------------------
# The files.

echo "The photograph: $maker --seed $seed --jpeg $jpeg --png $png"
"$maker" --seed "$seed" --jpeg "$jpeg" --png "$png" | sed 's/^/  /'
{
    echo "photo_bytes_jpeg $(stat -c %s "$jpeg")"
    echo "photo_bytes_png $(stat -c %s "$png")"
} >>"$results"

# ---------------------------------------------------------------------------------------------
# Whether the game takes each file and shows its pieces in the first frame.

"$waiter" --settle-ms 0 --frame "$work/plain.ppm" -- "$game" >/dev/null 2>>"$work/programs.log"
failed=
timed=(plain)
for kind in jpeg png; do
    file=$(file_of "$kind")
    if ! "$waiter" --settle-ms 0 --frame "$work/$kind.ppm" -- "$game" "$file" >/dev/null \
        2>"$work/$kind.log"; then
        # How the program itself ends with the file, and what it says.
        status=0
        message=$(timeout 20 "$game" "$file" 2>&1 >/dev/null) || status=$?
        message=$(head -n 1 <<<"$message")
        shown="refused: status $status${message:+, \"$message\"}"
    elif cmp -s "$work/plain.ppm" "$work/$kind.ppm"; then
        shown="the plain start's frame"
    elif pieces=$("$maker" --pieces-of "$work/$kind.ppm" --picture "$file" 2>&1); then
        shown="the file's pieces"
        echo "The first frame with $(basename "$file") shows the file's pieces (the deal, the" \
            "largest mean difference of a slot to its piece and the smallest to another piece," \
            "in levels): $pieces"
    elif deal=$("$floor" --deal-of "$work/$kind.ppm" 2>/dev/null); then
        shown="the built-in picture (the deal $deal)"
    else
        shown="other pixels: $pieces"
    fi
    echo "photo_shown_$kind $shown" >>"$results"
    if [ "$shown" = "the file's pieces" ]; then
        timed+=("$kind")
    else
        echo "photo.sh: the game started with $(basename "$file") shows $shown; it is not timed" >&2
        tail -n 3 "$work/$kind.log" >&2
        failed=yes
    fi
done

# ---------------------------------------------------------------------------------------------
# Exec to the first frame, the decoders' time and the peak memory.

# measure PROGRAM: prints the milliseconds to the first frame (or to the end, of a decoder),
# the peak KiB, and of the game, the anonymous and file-backed resident KiB 200 ms after the
# frame.
measure()
{
    local line
    case $1 in
    plain) line=$("$waiter" --settle-ms 200 -- "$game" 2>>"$work/programs.log") ;;
    jpeg | png) line=$("$waiter" --settle-ms 200 -- "$game" "$(file_of "$1")" \
        2>>"$work/programs.log") ;;
    floor) line=$("$waiter" --settle-ms 200 -- "$floor" 2>>"$work/programs.log") ;;
    djpeg) line=$("$stopwatch" djpeg -scale 1/8 "$jpeg" 2>>"$work/programs.log") ;;
    pngtopnm) line=$("$stopwatch" pngtopnm "$png" 2>>"$work/programs.log") ;;
    esac || {
        echo "photo.sh: could not time $1:" >&2
        tail -n 5 "$work/programs.log" >&2
        exit 1
    }
    awk '{ print $2, $4, ($6 == "" ? 0 : $6), ($8 == "" ? 0 : $8) }' <<<"$line"
}

programs=("${timed[@]}" floor djpeg pngtopnm)
count=${#programs[@]}
# The first run of each fills the file cache; it is not counted.
for p in "${programs[@]}"; do
    measure "$p" >/dev/null
done
# One line a round and program: ROUND PROGRAM MS KIB ANON FILE.
: >"$work/photo_rounds"
for i in $(seq 0 $((rounds - 1))); do
    for k in $(seq 0 $((count - 1))); do
        if [ $(((i / count) % 2)) -eq 0 ]; then
            j=$(((i + k) % count))
        else
            j=$(((i + count - 1 - k) % count))
        fi
        echo "$i ${programs[$j]} $(measure "${programs[$j]}")" >>"$work/photo_rounds"
    done
done

# column PROGRAM FIELD (3 ms, 4 peak KiB, 5 anonymous, 6 file-backed): one value a round.
column()
{
    awk -v p="$1" -v f="$2" '$2 == p { print $f }' "$work/photo_rounds"
}
# per_round EXPRESSION: the expression of each round's figures, as awk reads it, with
# ms["PROGRAM"] the round's times.
per_round()
{
    awk '{ ms[$1, $2] = $3; rounds[$1] = 1 }
        END { for (r in rounds) { '"$1"' } }' "$work/photo_rounds" | median_ci
}
median_of()
{
    column "$1" "$2" | median_ci | awk '{ print $1 }'
}

echo
echo "Exec to first frame on the X server (Xvfb $display), or to the end of a decoder, $rounds" \
    "rounds:"
printf '  %-32s %10s %12s\n' program "median ms" "peak MiB"
for p in "${programs[@]}"; do
    case $p in
    plain) label="mozaro" ;;
    jpeg) label="mozaro photo.jpg" ;;
    png) label="mozaro photo.png" ;;
    floor) label="mozaro_floor_window" ;;
    djpeg) label="djpeg -scale 1/8 photo.jpg" ;;
    pngtopnm) label="pngtopnm photo.png" ;;
    esac
    ms=$(median_of "$p" 3)
    kib=$(median_of "$p" 4)
    printf '  %-32s %10.1f %12.2f\n' "$label" "$ms" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')"
    {
        echo "photo_ms_$p $ms"
        echo "photo_peak_kib_$p $kib"
    } >>"$results"
    if [ "$p" = plain ] || [ "$p" = jpeg ] || [ "$p" = png ]; then
        echo "photo_resident_kib_$p $(median_of "$p" 5) $(median_of "$p" 6)" >>"$results"
    fi
done
# ratio NAME EXPRESSION TEXT: a per-round ratio, its median and interval.
ratio()
{
    local figures
    figures=$(per_round "$2")
    echo "photo_ratio_$1 $figures" >>"$results"
    # shellcheck disable=SC2086 # the median and its interval, three numbers
    printf '  %s: %.3f [%.3f, %.3f]\n' "$3" $figures
}
echo "  medians of the per-round ratios:"
ratio floor_bare_frame 'print ms[r, "floor"] / ms[r, "plain"]' "the floor against the plain start"
floor_jpeg='(ms[r, "floor"] + ms[r, "djpeg"])'
floor_png='(ms[r, "floor"] + ms[r, "pngtopnm"])'
ratio floor_jpeg "print $floor_jpeg" "the JPEG's sequential floor, in ms"
ratio floor_png "print $floor_png" "the PNG's sequential floor, in ms"
ratio floor_jpeg_plain "print $floor_jpeg / ms[r, \"plain\"]" \
    "the JPEG's sequential floor against the plain start"
ratio floor_png_plain "print $floor_png / ms[r, \"plain\"]" \
    "the PNG's sequential floor against the plain start"
for kind in "${timed[@]}"; do
    case $kind in
    plain) continue ;;
    jpeg) sequential=$floor_jpeg ;;
    png) sequential=$floor_png ;;
    esac
    ratio "${kind}_plain" "print ms[r, \"$kind\"] / ms[r, \"plain\"]" \
        "mozaro $(basename "$(file_of "$kind")") against the plain start"
    ratio "${kind}_floor" "print ms[r, \"$kind\"] / $sequential" \
        "mozaro $(basename "$(file_of "$kind")") against its sequential floor"
    ratio "${kind}_added" "print ms[r, \"$kind\"] - ms[r, \"plain\"]" \
        "the file added to the plain start, in ms"
done
echo "photo_rounds $rounds" >>"$results"

# ---------------------------------------------------------------------------------------------
# Instructions to the first frame, and where the file's go.

if [ "$callgrind" != 0 ] && command -v valgrind >/dev/null 2>&1; then
    # The starts side by side, each on an X server of its own.
    counting=()
    for kind in "${timed[@]}"; do
        start_xvfb "display_$kind"
        display_of=display_$kind
        arguments=()
        [ "$kind" = plain ] || arguments=("$(file_of "$kind")")
        (
            line=$(DISPLAY=${!display_of} "$waiter" --settle-ms 0 --timeout-ms 600000 -- \
                valgrind --tool=callgrind --callgrind-out-file="$work/cg.$kind.%p" "$game" \
                "${arguments[@]}" 2>>"$work/callgrind.log")
            pid=$(awk '{ print $10 }' <<<"$line")
            mv "$work/cg.$kind.$pid" "$work/$kind.callgrind"
            callgrind_annotate --inclusive=yes --threshold=100 "$work/$kind.callgrind" \
                >"$work/$kind.inclusive" 2>/dev/null
        ) &
        counting+=($!)
    done
    wait "${counting[@]}"
    echo
    echo "Instructions from exec to the first frame (callgrind):"
    for kind in "${timed[@]}"; do
        total=$(awk '/^totals:/ { print $2 }' "$work/$kind.callgrind")
        echo "photo_instructions_$kind $total" >>"$results"
        printf '  %-18s %8.2f M\n' "$kind" "$(awk -v t="$total" 'BEGIN { print t / 1e6 }')"
    done
    "$here/instruction_groups.sh" --photo "$work" "${timed[@]}" >"$work/photo_groups"
    cat "$work/photo_groups"
    sed 's/^/photo_group /' "$work/photo_groups" >>"$results"
fi

if [ -n "$failed" ]; then
    exit 1
fi
