# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
# shellcheck shell=bash
#
# Sourced by the benchmark scripts (run.sh, startup.sh, flood.sh), with the script's own
# arguments BUILD-DIR [RESULTS-FILE]. It sets
#
#   here       this folder
#   build      the build folder (default: build-bench next to this folder)
#   results    the results file (default: /dev/null)
#   work       a folder of the script's own, removed at exit with every X server that the script
#              started (start_xvfb of xvfb.sh, which it sources)
#
# and leaves the programs the script starts to find their platform on the X server they are
# given (no QT_QPA_PLATFORM, no WAYLAND_DISPLAY), with a runtime folder of their own and no
# screen reader.
#
#   require_built PROGRAM...   ends the script unless every PROGRAM is built
#   median_ci                  the median of the numbers on standard input, with a 95 %
#                              bootstrap interval of that median: "MEDIAN LOW HIGH"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck disable=SC2034 # read by the scripts that source this file
build=$(cd "${1:-$here/../build-bench}" && pwd)
# shellcheck disable=SC2034
results=${2:-/dev/null}

require_built()
{
    local program
    for program in "$@"; do
        if [ ! -x "$program" ]; then
            echo "$(basename "$0"): $program is missing; build with -DMOZARO_BENCHMARKS=ON" >&2
            exit 1
        fi
    done
}

# median_ci: the median of the numbers on standard input, with a 95 % bootstrap interval of the
# median (2,000 resamples, a fixed seed so that the same numbers give the same interval).
median_ci()
{
    awk 'function median(a, n,   i, j, t, s) {
            for (i = 1; i <= n; ++i) s[i] = a[i]
            for (i = 2; i <= n; ++i) {
                t = s[i]
                for (j = i - 1; j >= 1 && s[j] > t; --j) s[j + 1] = s[j]
                s[j + 1] = t
            }
            return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
        }
        { v[++n] = $1 }
        END {
            if (n == 0) { print "nan nan nan"; exit }
            srand(2026)
            nm = 2000
            for (b = 1; b <= nm; ++b) {
                for (i = 1; i <= n; ++i) r[i] = v[int(rand() * n) + 1]
                m[b] = median(r, n)
            }
            # Shell sort of the resampled medians, for their 2.5 and 97.5 percentiles.
            for (gap = int(nm / 2); gap > 0; gap = int(gap / 2))
                for (i = gap + 1; i <= nm; ++i) {
                    t = m[i]
                    for (j = i; j > gap && m[j - gap] > t; j -= gap) m[j] = m[j - gap]
                    m[j] = t
                }
            printf "%.4f %.4f %.4f\n", median(v, n), m[int(0.025 * nm) + 1], m[int(0.975 * nm)]
        }'
}

# shellcheck source=bench/xvfb.sh
. "$here/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfbs; rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# Nor a screen reader: with no session bus, no accessibility bus and Qt's accessibility left to
# ask for one, what a screen reader costs never mixes into the figures.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
