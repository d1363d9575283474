#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Installs what is missing, builds Mozaro with its tests and runs them all headless: the widget
# tests on Qt's offscreen platform, the end-to-end tests in X servers of their own. Extra
# arguments go to CMake's configure step; MOZARO_PRESET and MOZARO_BUILD_DIR as for build.sh;
# MOZARO_CTEST_ARGS, words to add to ctest's command (such as -LE e2e-slow, which leaves out
# the slow end-to-end tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

MOZARO_SETUP=${MOZARO_SETUP:-test} bash "$root/scripts/build.sh" "$@"
cd "$(bash "$root/scripts/build-dir.sh")"
# shellcheck disable=SC2086 # the words are meant to be split
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 ${MOZARO_CTEST_ARGS:-}
