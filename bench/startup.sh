#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# The game's start-up beside three floors built by the same build: the window's own floor
# (mozaro_floor_window: the game's first frame, pixel for pixel, painted by one widget with the
# least work), the bare window (a Qt window of the game's size and colour, nothing in it) and the
# bare window with one line of text in the form's font (what any text costs: the font
# configuration and a face). Everything runs in an X server of the script's own (Xvfb on a free
# display, no window manager) on Qt's xcb platform; mozaro_first_frame starts each program and
# watches the server for its first frame.
#
#   - Pixels: the game's first frame and the floor's, painted with the deal read off the game's,
#     compared byte for byte.
#   - Exec to the first frame: rounds of the four programs, back to back; from one round to the
#     next their order turns by one place, and every fourth round it is reversed, so that each
#     runs as often in each place. Each round gives the ratios of the game to the floors; the
#     figure is the median of those ratios, with a 95 % bootstrap interval of that median.
#   - Peak resident memory (VmHWM) of the same runs.
#   - Cold against warm font caches: rounds of the game and of the text floor, each once with
#     an empty font cache and once with a filled one, in turn first. Both use a private
#     fontconfig file (the system's, with its cache folder moved to one of ours) and a fresh
#     HOME and XDG_CACHE_HOME; the system's caches are left alone.
#   - Instructions from exec to the first frame under callgrind (when valgrind is installed),
#     and where they go.
#
#   bench/startup.sh [build-dir] [results-file]   (default: build-bench next to this folder)
#   MOZARO_STARTUP_ROUNDS=40     rounds of the first frame, after one unmeasured run of each
#   MOZARO_COLD_ROUNDS=12        rounds of cold and warm starts
#   MOZARO_CALLGRIND_STARTS=3    callgrind runs of each program (the median counts)
#   MOZARO_STARTUP_SCALE=1       the scale factor of every program (2: QT_SCALE_FACTOR=2)
#
# The results file, when given, gets one line per figure for run.sh:
#   NAME VALUE [LOW HIGH]
set -euo pipefail
# shellcheck source=bench/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
rounds=${MOZARO_STARTUP_ROUNDS:-40}
cold_rounds=${MOZARO_COLD_ROUNDS:-12}
callgrind_starts=${MOZARO_CALLGRIND_STARTS:-3}

# MOZARO_STARTUP_SCALE=2 runs every program at QT_SCALE_FACTOR=2, on a screen large enough for
# the game's window at that scale; the floor then paints its pieces from the picture at twice
# the resolution, as the game does.
scale=${MOZARO_STARTUP_SCALE:-1}
if [ "$scale" != 1 ]; then
    export QT_SCALE_FACTOR=$scale
    export MOZARO_XVFB_SCREEN=2600x1900x24
fi
waiter=$build/bench/mozaro_first_frame
game=$build/mozaro
bare=$build/bench/mozaro_bare_window
floor=$build/bench/mozaro_floor_window
require_built "$waiter" "$game" "$bare" "$floor"
start_xvfb display
export DISPLAY=$display

# The command line of each program.
command_of()
{
    case $1 in
    game) echo "$game" ;;
    bare) echo "$bare" ;;
    text) echo "$bare --text" ;;
    floor) echo "$floor" ;;
    esac
}

# measure PROGRAM [ENV...]: prints the milliseconds to the first frame, the peak KiB, and the
# anonymous and file-backed resident KiB 200 ms after the frame.
measure()
{
    local program=$1 line
    shift
    # shellcheck disable=SC2046 # the command line splits into the program and its argument
    if ! line=$(env "$@" "$waiter" --settle-ms 200 -- $(command_of "$program") \
        2>>"$work/programs.log"); then
        echo "startup.sh: could not time $program:" >&2
        tail -n 5 "$work/programs.log" >&2
        exit 1
    fi
    awk '{ print $2, $4, $6, $8 }' <<<"$line"
}

# ---------------------------------------------------------------------------------------------
# The floor's first frame against the game's.

"$waiter" --settle-ms 0 --frame "$work/game.ppm" -- "$game" >/dev/null 2>>"$work/programs.log"
deal=$("$floor" --deal-of "$work/game.ppm")
"$waiter" --settle-ms 0 --frame "$work/floor.ppm" -- "$floor" --deal "$deal" >/dev/null \
    2>>"$work/programs.log"
if cmp -s "$work/game.ppm" "$work/floor.ppm"; then
    pixels=identical
else
    pixels="$( (cmp -l "$work/game.ppm" "$work/floor.ppm" 2>/dev/null || true) | wc -l)_bytes_differ"
fi
echo "The first frames of the game and of its floor (the deal $deal): $pixels"
echo "floor_pixels $pixels" >>"$results"

# ---------------------------------------------------------------------------------------------
# Exec to the first frame, and the peak memory.

programs=(game bare text floor)
# The first run of each fills the file cache; it is not counted.
for p in "${programs[@]}"; do
    measure "$p" >/dev/null
done
: >"$work/rounds"
for i in $(seq 0 $((rounds - 1))); do
    order=()
    for k in 0 1 2 3; do
        if [ $(((i / 4) % 2)) -eq 0 ]; then j=$(((i + k) % 4)); else j=$(((i + 3 - k) % 4)); fi
        order+=("${programs[$j]}")
    done
    declare -A ms=() kib=() anon=() file=()
    for p in "${order[@]}"; do
        read -r ms["$p"] kib["$p"] anon["$p"] file["$p"] < <(measure "$p")
    done
    echo "${ms[game]} ${ms[bare]} ${ms[text]} ${kib[game]} ${kib[bare]} ${kib[text]}" \
        "${ms[floor]} ${kib[floor]} ${anon[game]} ${file[game]} ${anon[floor]} ${file[floor]}" \
        >>"$work/rounds"
done

column_stats()
{
    awk -v c="$1" '{ print $c }' "$work/rounds" | median_ci
}
read -r game_ms _ _ < <(column_stats 1)
read -r bare_ms _ _ < <(column_stats 2)
read -r text_ms _ _ < <(column_stats 3)
read -r game_kib _ _ < <(column_stats 4)
read -r bare_kib _ _ < <(column_stats 5)
read -r text_kib _ _ < <(column_stats 6)
read -r floor_ms _ _ < <(column_stats 7)
read -r floor_kib _ _ < <(column_stats 8)
read -r game_anon _ _ < <(column_stats 9)
read -r game_file _ _ < <(column_stats 10)
read -r floor_anon _ _ < <(column_stats 11)
read -r floor_file _ _ < <(column_stats 12)
read -r r_floor r_floor_lo r_floor_hi < <(awk '{ print $1 / $7 }' "$work/rounds" | median_ci)
read -r r_fb r_fb_lo r_fb_hi < <(awk '{ print $7 / $2 }' "$work/rounds" | median_ci)
read -r r_bare r_bare_lo r_bare_hi < <(awk '{ print $1 / $2 }' "$work/rounds" | median_ci)
read -r r_text r_text_lo r_text_hi < <(awk '{ print $1 / $3 }' "$work/rounds" | median_ci)
read -r r_tb r_tb_lo r_tb_hi < <(awk '{ print $3 / $2 }' "$work/rounds" | median_ci)

echo "Exec to first frame on the X server (Xvfb $display, polled every 1 ms), $rounds rounds:"
printf '  %-10s %10s %12s\n' program "median ms" "peak MiB"
printf '  %-10s %10.1f %12.2f\n' mozaro "$game_ms" "$(awk -v k="$game_kib" 'BEGIN { print k / 1024 }')"
printf '  %-10s %10.1f %12.2f\n' bare "$bare_ms" "$(awk -v k="$bare_kib" 'BEGIN { print k / 1024 }')"
printf '  %-10s %10.1f %12.2f\n' bare+text "$text_ms" "$(awk -v k="$text_kib" 'BEGIN { print k / 1024 }')"
printf '  %-10s %10.1f %12.2f\n' floor "$floor_ms" "$(awk -v k="$floor_kib" 'BEGIN { print k / 1024 }')"
printf '  median of the per-round ratios: mozaro/floor %.3f [%.3f, %.3f], floor/bare %.3f [%.3f, %.3f]\n' \
    "$r_floor" "$r_floor_lo" "$r_floor_hi" "$r_fb" "$r_fb_lo" "$r_fb_hi"
printf '  mozaro/bare %.3f [%.3f, %.3f], mozaro/bare+text %.3f [%.3f, %.3f], bare+text/bare %.3f [%.3f, %.3f]\n' \
    "$r_bare" "$r_bare_lo" "$r_bare_hi" "$r_text" "$r_text_lo" "$r_text_hi" "$r_tb" "$r_tb_lo" "$r_tb_hi"
{
    echo "first_frame_ms_game $game_ms"
    echo "first_frame_ms_bare $bare_ms"
    echo "first_frame_ms_text $text_ms"
    echo "first_frame_ms_floor $floor_ms"
    echo "first_frame_ratio_floor $r_floor $r_floor_lo $r_floor_hi"
    echo "first_frame_ratio_floor_bare $r_fb $r_fb_lo $r_fb_hi"
    echo "first_frame_ratio_bare $r_bare $r_bare_lo $r_bare_hi"
    echo "first_frame_ratio_text $r_text $r_text_lo $r_text_hi"
    echo "peak_kib_game $game_kib"
    echo "peak_kib_bare $bare_kib"
    echo "peak_kib_text $text_kib"
    echo "peak_kib_floor $floor_kib"
    echo "resident_kib_game $game_anon $game_file"
    echo "resident_kib_floor $floor_anon $floor_file"
    echo "rounds $rounds"
} >>"$results"

# ---------------------------------------------------------------------------------------------
# Cold and warm font caches.

system_conf=${FONTCONFIG_FILE:-/etc/fonts/fonts.conf}
if [ -r "$system_conf" ] && [ "$cold_rounds" -gt 0 ]; then
    # private_conf DIR: the system's fontconfig file with its cache folders replaced by DIR/fc,
    # and its relative includes made absolute.
    private_conf()
    {
        local dir=$1 conf_dir
        conf_dir=$(dirname "$system_conf")
        mkdir -p "$dir/fc" "$dir/home" "$dir/cache" "$dir/config"
        sed -e '/<cachedir/d' \
            -e "s|<include\\([^>]*\\)>\\([^/<][^<]*\\)</include>|<include\\1>$conf_dir/\\2</include>|" \
            -e "s|</fontconfig>|<cachedir>$dir/fc</cachedir></fontconfig>|" \
            "$system_conf" >"$dir/fonts.conf"
    }
    environment_of()
    {
        local dir=$1
        echo "HOME=$dir/home XDG_CACHE_HOME=$dir/cache XDG_CONFIG_HOME=$dir/config" \
            "FONTCONFIG_FILE=$dir/fonts.conf"
    }
    warm=$work/warm
    private_conf "$warm"
    # Fill the warm cache.
    # shellcheck disable=SC2046
    measure text $(environment_of "$warm") >/dev/null
    # shellcheck disable=SC2046
    measure game $(environment_of "$warm") >/dev/null
    : >"$work/cold"
    written=0
    for i in $(seq 0 $((cold_rounds - 1))); do
        declare -A c=() w=()
        for p in game text; do
            cold=$work/cold.$i.$p
            private_conf "$cold"
            if [ $((i % 2)) -eq 0 ]; then
                # shellcheck disable=SC2046
                read -r c["$p"] _ _ _ < <(measure "$p" $(environment_of "$cold"))
                # shellcheck disable=SC2046
                read -r w["$p"] _ _ _ < <(measure "$p" $(environment_of "$warm"))
            else
                # shellcheck disable=SC2046
                read -r w["$p"] _ _ _ < <(measure "$p" $(environment_of "$warm"))
                # shellcheck disable=SC2046
                read -r c["$p"] _ _ _ < <(measure "$p" $(environment_of "$cold"))
            fi
            written=$((written + $(find "$cold/fc" -type f | wc -l)))
            rm -rf "$cold"
        done
        echo "${c[game]} ${w[game]} ${c[text]} ${w[text]}" >>"$work/cold"
    done
    read -r cold_game _ _ < <(awk '{ print $1 }' "$work/cold" | median_ci)
    read -r warm_game _ _ < <(awk '{ print $2 }' "$work/cold" | median_ci)
    read -r cold_text _ _ < <(awk '{ print $3 }' "$work/cold" | median_ci)
    read -r warm_text _ _ < <(awk '{ print $4 }' "$work/cold" | median_ci)
    read -r rc rc_lo rc_hi < <(awk '{ print $1 / $2 }' "$work/cold" | median_ci)
    read -r rt rt_lo rt_hi < <(awk '{ print $3 / $4 }' "$work/cold" | median_ci)
    echo
    echo "Cold against warm font cache, $cold_rounds rounds (the cold runs wrote $written cache" \
        "files, $((written / (2 * cold_rounds))) a run):"
    printf '  mozaro    cold %7.1f ms  warm %7.1f ms  median ratio %.3f [%.3f, %.3f]\n' \
        "$cold_game" "$warm_game" "$rc" "$rc_lo" "$rc_hi"
    printf '  bare+text cold %7.1f ms  warm %7.1f ms  median ratio %.3f [%.3f, %.3f]\n' \
        "$cold_text" "$warm_text" "$rt" "$rt_lo" "$rt_hi"
    {
        echo "cold_ms_game $cold_game"
        echo "warm_ms_game $warm_game"
        echo "cold_ms_text $cold_text"
        echo "warm_ms_text $warm_text"
        echo "cold_ratio_game $rc $rc_lo $rc_hi"
        echo "cold_ratio_text $rt $rt_lo $rt_hi"
        echo "cold_rounds $cold_rounds"
    } >>"$results"
fi

# ---------------------------------------------------------------------------------------------
# Instructions to the first frame.

if ! command -v valgrind >/dev/null 2>&1 || [ "$callgrind_starts" -le 0 ]; then
    exit 0
fi
# count DISPLAY PROGRAM RUN SETTLE-MS: one callgrind run to the first frame; the profile of the
# program's own process is kept as PROGRAM.RUN.callgrind (a forked child writes one of its own).
count()
{
    local display=$1 program=$2 run=$3 settle=$4 line pid
    # shellcheck disable=SC2046
    line=$(DISPLAY=$display "$waiter" --settle-ms "$settle" --timeout-ms 600000 -- valgrind \
        --tool=callgrind --callgrind-out-file="$work/cg.$program.$run.%p" \
        $(command_of "$program") 2>>"$work/callgrind.log")
    pid=$(awk '{ print $10 }' <<<"$line")
    mv "$work/cg.$program.$run.$pid" "$work/$program.$run.callgrind"
    rm -f "$work/cg.$program.$run."*
}
# The four programs are counted side by side, each on an X server of its own: on one server,
# a window of the same colour in front of another would show its frame for it.
counting=()
for p in "${programs[@]}"; do
    start_xvfb "display_$p"
    display_of=display_$p
    (
        for run in $(seq "$callgrind_starts"); do
            count "${!display_of}" "$p" "$run" 0
        done
        # The game once more, left standing idle for 3 s after its first frame before its end.
        if [ "$p" = game ]; then
            count "${!display_of}" game idle 3000
        fi
    ) &
    counting+=($!)
done
wait "${counting[@]}"

total_of()
{
    awk '/^totals:/ { print $2 }' "$1"
}
median_total()
{
    local program=$1
    for run in $(seq "$callgrind_starts"); do
        total_of "$work/$program.$run.callgrind"
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
# The run whose count is the median one, for the breakdown.
median_run()
{
    local program=$1 median=$2
    for run in $(seq "$callgrind_starts"); do
        if [ "$(total_of "$work/$program.$run.callgrind")" = "$median" ]; then
            echo "$run"
            return
        fi
    done
}
i_game=$(median_total game)
i_bare=$(median_total bare)
i_text=$(median_total text)
i_floor=$(median_total floor)
i_idle=$(total_of "$work/game.idle.callgrind")
echo
echo "Instructions from exec to the first frame (callgrind, median of $callgrind_starts runs):"
awk -v g="$i_game" -v b="$i_bare" -v t="$i_text" -v f="$i_floor" -v i="$i_idle" 'BEGIN {
    printf "  mozaro %.2f M, floor %.2f M, bare %.2f M, bare+text %.2f M; mozaro/floor %.3f," \
        " floor/bare %.2f, mozaro/bare %.2f, mozaro/bare+text %.2f\n", g / 1e6, f / 1e6, b / 1e6,
        t / 1e6, g / f, f / b, g / b, g / t
    printf "  mozaro left idle 3 s after its first frame: %.2f M (%+.2f %%)\n", i / 1e6,
        (i - g) / g * 100 }'
for p in "${programs[@]}"; do
    echo "  runs of $p: $(for run in $(seq "$callgrind_starts"); do
        total_of "$work/$p.$run.callgrind"
    done | tr '\n' ' ')"
done
{
    echo "instructions_game $i_game"
    echo "instructions_bare $i_bare"
    echo "instructions_text $i_text"
    echo "instructions_floor $i_floor"
    echo "instructions_game_idle $i_idle"
} >>"$results"

# Where they go: the inclusive cost of the functions that start each kind of work (a function's
# row counts everything it calls, so rows of one group may contain each other), then the exact
# share of each library in the instructions spent in its own code.
for p in "${programs[@]}"; do
    run=$(median_run "$p" "$(median_total "$p")")
    callgrind_annotate --inclusive=yes --threshold=100 "$work/$p.$run.callgrind" \
        >"$work/$p.inclusive" 2>/dev/null
    # The library of each cost line: "ob=" sets it, and "ob=" and "cob=" lines may name it
    # first; the line after a "calls=" line is the inclusive cost of a call, not own code.
    awk '
        /^c?ob=/ {
            line = $0; sub(/^c?ob=/, "", line); id = line; name = line
            if (line ~ /^\([0-9]+\)/) {
                sub(/\).*/, ")", id); sub(/^\([0-9]+\) */, "", name)
            }
            if (name != "") objects[id] = name
            if ($0 ~ /^ob=/) object = objects[id]
            next }
        /^calls=/ { call = 1; next }
        /^[0-9+*-]/ { if (call) { call = 0; next } own[object] += $2; next }
        END { for (o in own) print own[o], o }' "$work/$p.$run.callgrind" >"$work/$p.objects"
done
"$here/instruction_groups.sh" "$work" >>"$work/groups"
echo
echo "Where the instructions to the first frame go (callgrind_annotate --inclusive=yes, M):"
cat "$work/groups"
sed 's/^/group /' "$work/groups" >>"$results"
