#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Makes the puzzle picture and every icon of the program from their sources in this folder:
#   tools/make_picture.cpp  paints the scene           -> picture.jpg, picture@2x.jpg
#   mozaro-icon.txt         the icon's pixel map       -> mozaro.ico, icons/hicolor/*/apps/mozaro.*
# The results are committed, so a normal build needs none of this. Running it again writes the
# same bytes. It needs what the project's set-up installs (g++, CMake, Qt 6) and libjpeg-dev.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

for tool in cmake c++; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make-assets: $tool is missing; run scripts/setup.sh first" >&2
        exit 1
    fi
done
if ! pkg-config --exists libjpeg 2>/dev/null && [ ! -e /usr/include/jpeglib.h ]; then
    echo "make-assets: the JPEG library's headers are missing: apt-get install libjpeg-dev" >&2
    exit 1
fi

build="$(mktemp -d "${TMPDIR:-/tmp}/mozaro-assets.XXXXXX")"
trap 'rm -rf "$build"' EXIT

cmake -S "$here/tools" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel >/dev/null

export QT_QPA_PLATFORM=offscreen
"$build/make_picture" "$here/picture.jpg" "$here/picture@2x.jpg"
"$build/make_icon" "$here/mozaro-icon.txt" "$here"
echo "make-assets: wrote picture.jpg, picture@2x.jpg, mozaro.ico and icons/ in $here"
