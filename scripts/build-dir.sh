#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Prints the build folder that scripts/build.sh uses: $MOZARO_BUILD_DIR, or the folder that
# CMakePresets.json gives the preset $MOZARO_PRESET (default "default"), build-<preset> but for
# the default preset's build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -n "${MOZARO_BUILD_DIR:-}" ]; then
    echo "$MOZARO_BUILD_DIR"
elif [ "${MOZARO_PRESET:-default}" = default ]; then
    echo "$root/build"
else
    echo "$root/build-$MOZARO_PRESET"
fi
