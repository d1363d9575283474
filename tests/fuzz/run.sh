#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# run.sh SECONDS [CORPUS]: builds the picture decoder's fuzzer with the fuzz preset (clang,
# libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for SECONDS
# seconds, one job. It starts from the seed corpus and the regressions, copied into CORPUS (by
# default a temporary folder, removed at the end), where the inputs it finds are kept. A crash,
# a leak, a sanitizer report, an input slower than the time-out or over the memory limit ends
# it with a non-zero status and the input written to the current folder as crash-*, leak-*,
# timeout-* or oom-*: add it to tests/fuzz/regressions/ once it is fixed. The decoders' own
# complaints about broken inputs, hundreds a second, are kept out of the log (-close_fd_mask=2
# closes the target's standard error; the fuzzer's lines and the sanitizers' reports stay).
set -euo pipefail
seconds=${1:?usage: run.sh SECONDS [CORPUS]}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$root/tests/fuzz

cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$root/build-fuzz" --target fuzz_picture_file

# LeakSanitizer reads one file of suppressions: the program's and the fuzzer's own, together.
suppressions=$(mktemp)
made=""
trap 'rm -rf "$suppressions" $made' EXIT
cat "$root/tests/lsan.supp" "$here/lsan.supp" >"$suppressions"

corpus=${2:-}
if [ -z "$corpus" ]; then
    corpus=$(mktemp -d)
    made=$corpus
fi
mkdir -p "$corpus"
cp "$here"/corpus/* "$corpus"/
if [ -d "$here/regressions" ]; then
    find "$here/regressions" -maxdepth 1 -type f -exec cp {} "$corpus"/ \;
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$root/build-fuzz/tests/fuzz/fuzz_picture_file" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -close_fd_mask=2 "$corpus"
