#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Installs the Debian packages that one kind of work on Mozaro needs, when they are missing:
#   setup.sh play     build and run the game (the default)
#   setup.sh test     the same, and what every test of scripts/test.sh uses
#   setup.sh ci       the same, and what .ci/run adds: leak checks, formatting, the asset
#                     generators, the benchmarks and the fresh-machine check
# Safe to run again: it installs nothing that is already there.
set -euo pipefail

play=(
    g++ cmake ninja-build pkgconf
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libfontconfig-dev libjpeg-dev
    fonts-liberation fontconfig qt6-image-formats-plugins
)
test=(
    libx11-dev libxcb1-dev
    xvfb xauth xdotool x11-utils x11-xkb-utils xkb-data openbox wmctrl fonts-dejavu-core
    desktop-file-utils appstream man-db groff-base mandoc file dpkg-dev binutils
    build-essential debhelper lintian devscripts diffoscope-minimal git
    qt6-base-private-dev at-spi2-core dbus-daemon python3-pyatspi orca
    sway grim qt6-wayland libwayland-dev libwayland-bin libxkbcommon-dev
    strace locales python3-pil desktop-base libglib2.0-bin
)
ci=(
    valgrind clang-format libbenchmark-dev git debootstrap libjpeg-turbo-progs netpbm
    clang libclang-rt-dev
)

case "${1:-play}" in
    play) packages=("${play[@]}") ;;
    test) packages=("${play[@]}" "${test[@]}") ;;
    ci) packages=("${play[@]}" "${test[@]}" "${ci[@]}") ;;
    *)
        echo "usage: setup.sh [play|test|ci]" >&2
        exit 2
        ;;
esac

run_as_root=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
    run_as_root=(sudo)
fi

# The readers of the picture formats beyond Qt's own plugins: WebP and TIFF above, and Qt's SVG
# image plugin, which has a package of its own in newer Debian (qt6-svg-plugins) and comes with
# the library's package in older (libqt6svg6): the one that apt offers is taken, after reading
# apt's lists when it knows neither.
svg_plugin() {
    local p
    for p in qt6-svg-plugins libqt6svg6; do
        if apt-cache show "$p" >/dev/null 2>&1; then
            echo "$p"
            return
        fi
    done
}
svg=$(svg_plugin)
if [ -z "$svg" ] && { [ "$(id -u)" -eq 0 ] || [ "${#run_as_root[@]}" -gt 0 ]; }; then
    "${run_as_root[@]}" apt-get update -qq
    svg=$(svg_plugin)
fi
packages+=("${svg:-libqt6svg6}")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    if [ "${#run_as_root[@]}" -eq 0 ]; then
        echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
        exit 1
    fi
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
