#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Times the game's start-up beside a bare Qt window built by the same build: from exec to the
# window's first frame on the X server, and the peak resident memory, over several runs of each
# that take turns. The bare window with one line of text runs beside them, to tell what any text
# costs from what the game adds. Both run in an X server of the script's own (Xvfb on a free display, no
# window manager) on Qt's xcb platform; mozaro_first_frame starts each program and watches the
# server for its first frame.
#
#   bench/startup.sh [build-dir]        (default: build-bench next to this folder's parent)
#   MOZARO_STARTUP_RUNS=15              runs of each program, after one unmeasured run of each
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${MOZARO_STARTUP_RUNS:-15}

waiter=$build/bench/mozaro_first_frame
game=$build/mozaro
bare=$build/bench/mozaro_bare_window
for program in "$waiter" "$game" "$bare"; do
    if [ ! -x "$program" ]; then
        echo "startup.sh: $program is missing; build with -DMOZARO_BENCHMARKS=ON" >&2
        exit 1
    fi
done

work=$(mktemp -d)
xvfb=
cleanup()
{
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "startup.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
display=:$(head -n 1 "$work/display")
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# measure RESULTS PROGRAM [ARGUMENT...]: appends the milliseconds to the first frame, the peak
# KiB and the resident KiB of the program's own data and of mapped files to RESULTS.
measure()
{
    local results=$1 line
    shift
    if ! line=$("$waiter" -- "$@" 2>>"$work/programs.log"); then
        echo "startup.sh: could not time $*:" >&2
        tail -n 5 "$work/programs.log" >&2
        exit 1
    fi
    awk '{ print $2, $4, $6, $8 }' <<<"$line" >>"$results"
}

# The three programs take turns, each round starting with the next one. bare is the floor;
# text, the bare window with one line of text, shows what any text at all costs.
programs=(game bare text)
run_program()
{
    case $1 in
    game) measure "$work/game" "$game" ;;
    bare) measure "$work/bare" "$bare" ;;
    text) measure "$work/text" "$bare" --text ;;
    esac
}

# The first run of each fills the file cache and the font cache; it is not counted.
for p in "${programs[@]}"; do
    run_program "$p"
    rm -f "${work:?}/$p"
done
for i in $(seq "$runs"); do
    for k in 0 1 2; do
        run_program "${programs[$(((i + k) % 3))]}"
    done
done

# stats FILE COLUMN: median, first and third quartile, least and greatest of a column.
stats()
{
    awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '
        { v[NR] = $1 }
        function q(p,   h, l) { h = (NR - 1) * p + 1; l = int(h); return v[l] + (h - l) * (v[l + 1 < NR ? l + 1 : NR] - v[l]) }
        END { printf "%.3f %.3f %.3f %.3f %.3f\n", q(0.5), q(0.25), q(0.75), v[1], v[NR] }'
}

echo "Start-up: exec to first frame on the X server, $runs runs each, taking turns" \
    "(Xvfb $display 1024x768x24, polled every 1 ms)"
printf '%-10s %9s %16s %16s %9s %17s %9s %9s\n' program "median ms" "quartiles ms" \
    "range ms" "peak MiB" "peak range MiB" "anon MiB" "file MiB"
declare -A ms kib
for p in game bare text; do
    read -r median q1 q3 least most < <(stats "$work/$p" 1)
    read -r peak _ _ peak_least peak_most < <(stats "$work/$p" 2)
    read -r anonymous _ < <(stats "$work/$p" 3)
    read -r mapped _ < <(stats "$work/$p" 4)
    ms[$p]=$median
    kib[$p]=$peak
    case $p in
    game) name=mozaro ;;
    bare) name=bare ;;
    text) name=bare+text ;;
    esac
    awk -v n="$name" -v m="$median" -v a="$q1" -v b="$q3" -v l="$least" -v g="$most" \
        -v k="$peak" -v kl="$peak_least" -v kg="$peak_most" -v r="$anonymous" -v f="$mapped" \
        'BEGIN {
        printf "%-10s %9.1f %7.1f .. %-5.1f %7.1f .. %-5.1f %9.2f %7.2f .. %-6.2f %9.2f %9.2f\n",
            n, m, a, b, l, g, k / 1024, kl / 1024, kg / 1024, r / 1024, f / 1024 }'
done
awk -v g="${ms[game]}" -v b="${ms[bare]}" -v t="${ms[text]}" 'BEGIN {
    r = g / b
    printf "start-up ratio mozaro / bare = %.2f (target at most 1.15: %s)\n", r, r <= 1.15 ? "met" : "missed"
    printf "start-up ratio bare+text / bare = %.2f, mozaro / bare+text = %.2f\n", t / b, g / t }'
awk -v g="${kib[game]}" -v b="${kib[bare]}" -v t="${kib[text]}" 'BEGIN {
    d = (g - b) / 1024
    printf "peak memory mozaro - bare = %+.2f MiB (target at most 3 MiB: %s)\n", d, d <= 3 ? "met" : "missed"
    printf "peak memory bare+text - bare = %+.2f MiB, mozaro - bare+text = %+.2f MiB\n", (t - b) / 1024, (g - t) / 1024 }'
