#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Installs what is missing, then configures and builds Mozaro with a preset of CMakePresets.json
# (default: "default") into a build folder (default: the preset's, build/ for "default"; or
# $MOZARO_BUILD_DIR). Extra arguments go to CMake's configure step.
#   MOZARO_SETUP=play|test|ci   what scripts/setup.sh installs first (default: play)
#   MOZARO_PRESET=<name>        the configure preset
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${MOZARO_PRESET:-default}

bash "$root/scripts/setup.sh" "${MOZARO_SETUP:-play}"
folder=()
[ -n "${MOZARO_BUILD_DIR:-}" ] && folder=(-B "$MOZARO_BUILD_DIR")
cmake -S "$root" --preset "$preset" "${folder[@]}" "$@" >/dev/null
cmake --build "$(bash "$root/scripts/build-dir.sh")" --parallel
