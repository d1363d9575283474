#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Installs what is missing, builds Mozaro and starts the game.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/build.sh"
exec "$(bash "$root/scripts/build-dir.sh")/mozaro"
