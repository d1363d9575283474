#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# A Wayland desktop session of its own for one command, as a player's session is but headless:
# sway on its headless backend, drawing in software (pixman), with one output, no input devices
# of the machine and the test's own configuration (wayland/sway.config), run by an unprivileged
# user with a runtime folder of its own (mode 0700) and a home folder of its own. The command
# runs in the session as the same user, with WAYLAND_DISPLAY, SWAYSOCK and XDG_RUNTIME_DIR set
# and no DISPLAY, and its status is this script's; then the session ends and its folder goes.
#   sway_session.sh COMMAND [ARGS...]        (run by ctest)
#
# sway refuses to run as root ("Unable to drop root"), and a player's session is no root's: run
# as root, as CI runs the tests, the session and the command run as the user nobody. Since the
# build may lie where nobody cannot enter (under /root), the command and the programs that
# MOZARO_PROGRAM, MOZARO_WAYLAND_INPUT and MOZARO_DRAG_SOURCE name are then copied into the
# session's folder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "sway_session: $*" >&2; exit 1; }
[ $# -ge 1 ] || fail "usage: sway_session.sh COMMAND [ARGS...]"
for tool in sway swaymsg grim; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/setup.sh test"
done

session=$(mktemp -d "${TMPDIR:-/tmp}/mozaro-sway.XXXXXX")
sway_pid=
end_session() {
    if [ -n "$sway_pid" ]; then
        kill "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    rm -rf "$session"
}
trap end_session EXIT
runtime=$session/runtime
mkdir -m 0700 "$runtime" "$session/home"
cp "$here/wayland/sway.config" "$session/sway.config"

# Under the sanitizers, when LSAN_OPTIONS names a suppressions file, the session's programs get a
# copy of it with what Qt's Wayland platform leaves behind added (wayland/lsan.supp), and the
# slow unwinder, without which the stacks of those allocations end in libraries built without
# frame pointers before they reach a name to match.
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]+) ]]; then
    cat "${BASH_REMATCH[1]}" "$here/wayland/lsan.supp" >"$session/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[1]}"/$session/lsan.supp}:fast_unwind_on_malloc=0
    export LSAN_OPTIONS
fi

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    mkdir "$session/bin"
    take() { cp "$1" "$session/bin/" && echo "$session/bin/$(basename "$1")"; }
    command=$(command -v "$1") || fail "no such command: $1"
    shift
    set -- "$(take "$command")" "$@"
    for name in MOZARO_PROGRAM MOZARO_WAYLAND_INPUT MOZARO_DRAG_SOURCE; do
        if [ -n "${!name:-}" ]; then
            export "$name=$(take "${!name}")"
        fi
    done
    chown -R "$(id -u "$user"):$(id -g "$user")" "$session"
    as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --)
    export USER=$user LOGNAME=$user
fi

# The session's environment, for sway and the command alike: nothing of the caller's display,
# bus or session.
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS XDG_SESSION_ID XAUTHORITY
export HOME=$session/home XDG_RUNTIME_DIR=$runtime XDG_SESSION_TYPE=wayland
# A desktop session runs in a UTF-8 locale, which the display manager sets from the system's
# (/etc/default/locale); a caller in none, as on a fresh machine with LANG unset, gets C.UTF-8.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    unset LC_ALL LC_CTYPE
    export LANG=C.UTF-8
fi
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    "${as_user[@]}" sway --config "$session/sway.config" >"$session/sway.log" 2>&1 &
sway_pid=$!

# sway is ready once it answers on its IPC socket; its Wayland socket is there before that.
socket=
display=
deadline=$((SECONDS + 60))
until [ -n "$socket" ] && SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1; do
    if ! kill -0 "$sway_pid" 2>/dev/null; then
        cat "$session/sway.log" >&2
        fail "sway ended at its start"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "sway did not answer within 60 s"
    sleep 0.1
    socket=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' | head -n 1)
done
display=$(find "$runtime" -maxdepth 1 -name 'wayland-[0-9]*' ! -name '*.lock' -printf '%f\n' |
    head -n 1)
[ -n "$display" ] || fail "sway made no Wayland socket in $runtime"

status=0
WAYLAND_DISPLAY=$display SWAYSOCK=$socket "${as_user[@]}" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "sway_session: the command ended with status $status; sway's log ends:" >&2
    tail -n 20 "$session/sway.log" >&2
fi
exit "$status"
