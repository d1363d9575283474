#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Installs what is missing, builds Mozaro with its tests and runs them all headless: the widget
# tests on Qt's offscreen platform, the end-to-end test in its own X server. Extra arguments go
# to CMake's configure step.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MOZARO_BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh" -DBUILD_TESTING=ON "$@"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
