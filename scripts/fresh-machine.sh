#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Proves the README's quick start on a machine that has nothing but a minimal Debian: makes a
# minimal root of the named release with debootstrap (kept between runs), copies it, clones the
# committed project (HEAD; changes not committed are not tested) into the copy and runs the two
# quick-start commands, read from README.md, in it as root without a display. The play command
# must install, build and end with status 1 and the program's no-display line; the test command
# must pass. Then the Debian package is built from the clone and Debian's autopkgtest installs it
# in the root and runs its test (debian/tests/), which must pass: installing is harmless in a
# root that is thrown away. Needs root on a Debian host.
#   bash scripts/fresh-machine.sh [--keep] RELEASE        (RELEASE: bookworm, trixie, ...)
# --keep keeps the scratch root, unmounted, for inspection. Environment:
#   MOZARO_FRESH_CACHE    the pristine roots (default /var/cache/mozaro-fresh-machine)
#   MOZARO_FRESH_WORK     the scratch roots and the logs (default /var/tmp/mozaro-fresh-machine)
#   MOZARO_FRESH_TIMEOUT  seconds allowed for each command (default 3600)
set -euo pipefail
umask 022

readonly no_display_prefix='mozaro: cannot open the window:'
readonly clone_dir=/root/mozaro
readonly root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# Run in the clone after the two commands, which have installed the package's build tools: the
# package built from the committed tree exported beside the clone, then its autopkgtest, which
# installs the package and the test's dependencies with apt ("-- null": in this very root).
readonly package_dir=/root/package
readonly autopkgtest_command="DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
--no-install-recommends autopkgtest && rm -rf $package_dir && mkdir $package_dir && \
git archive --prefix=mozaro/ HEAD | tar -x -C $package_dir && cd $package_dir/mozaro && \
dpkg-buildpackage -us -uc -b && autopkgtest ../mozaro_*.deb ./ -- null"

usage() {
    cat <<'EOF'
usage: bash scripts/fresh-machine.sh [--keep] RELEASE
  RELEASE  a Debian release that debootstrap knows, e.g. bookworm or trixie
  --keep   keep the scratch root (unmounted) for inspection
environment: MOZARO_FRESH_CACHE (default /var/cache/mozaro-fresh-machine),
  MOZARO_FRESH_WORK (default /var/tmp/mozaro-fresh-machine), MOZARO_FRESH_TIMEOUT (default 3600)
EOF
}

log=/dev/null # until the run has its log

die() {
    echo "fresh-machine: $*" >&2
    echo "fresh-machine: $*" >>"$log"
    exit 2
}

args=("$@")
keep=0
release=
while [ $# -gt 0 ]; do
    case $1 in
    --keep) keep=1 ;;
    -h | --help) usage && exit 0 ;;
    -*) usage >&2 && exit 2 ;;
    *)
        [ -z "$release" ] || { usage >&2 && exit 2; }
        release=$1
        ;;
    esac
    shift
done
[ -n "$release" ] || { usage >&2 && exit 2; }
[[ $release =~ ^[a-z][a-z0-9-]*$ ]] || die "not a release name: $release"
[ "$(id -u)" -eq 0 ] || die "must run as root (it runs debootstrap, mount and chroot)"

# The rest runs in a mount namespace of its own: the host never sees the root's mounts, and if
# this script is killed outright they vanish with it rather than stay under a folder that
# someone may remove later.
if [ -z "${MOZARO_FRESH_OUTER_NS:-}" ] ||
    [ "$(readlink /proc/self/ns/mnt)" = "$MOZARO_FRESH_OUTER_NS" ]; then
    MOZARO_FRESH_OUTER_NS=$(readlink /proc/self/ns/mnt)
    export MOZARO_FRESH_OUTER_NS
    exec unshare --mount --propagation private -- "$BASH" "${BASH_SOURCE[0]}" "${args[@]}"
fi

host_git() { git -c safe.directory='*' "$@"; }

self_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(host_git -C "$self_dir" rev-parse --show-toplevel)
cache=${MOZARO_FRESH_CACHE:-/var/cache/mozaro-fresh-machine}
work=${MOZARO_FRESH_WORK:-/var/tmp/mozaro-fresh-machine}
limit=${MOZARO_FRESH_TIMEOUT:-3600}
[[ $limit =~ ^[1-9][0-9]*$ ]] || die "MOZARO_FRESH_TIMEOUT is not a number of seconds: $limit"
for dir in "$cache" "$work"; do
    # Plain absolute paths only, so that the mount checks below compare them literally.
    [[ $dir =~ ^/[A-Za-z0-9._/+-]*[A-Za-z0-9._+-]$ ]] || die "not a plain absolute folder: $dir"
    case "$dir/" in "$repo/"*) die "$dir is inside the work tree; choose a folder outside it" ;; esac
done

base=        # the scratch root of this run; its log is $base.log
step="starting"
cmd_pid=     # the command running in the root, while one runs
verdict_done=0
interrupted=
remove_dirs=()  # folders to remove on the way out
remove_files=() # temporary files, likewise

say() {
    echo "fresh-machine: $*"
    echo "== $*" >>"$log"
}

# Runs a set-up command with its output in the log.
logged() {
    echo "+ $*" >>"$log"
    "$@" >>"$log" 2>&1
}

# --- Cleaning up: nothing is removed while anything is still mounted below it ---------------

mounts_below() {
    findmnt -rn -o TARGET | awk -v d="$1" '$0 == d || index($0, d "/") == 1'
}

# Ends every process whose root is DIR or below it (a daemon a package started, a stray X
# server) and names each on stdout.
kill_processes_in() {
    local dir=$1 signal pid link found
    for signal in TERM KILL; do
        found=0
        for pid in /proc/[0-9]*; do
            link=$(readlink "$pid/root" 2>/dev/null) || continue
            if [ "$link" = "$dir" ] || [[ $link == "$dir"/* ]]; then
                echo "${pid#/proc/} $(cat "$pid/comm" 2>/dev/null) (SIG$signal)"
                kill "-$signal" "${pid#/proc/}" 2>/dev/null && found=1
            fi
        done
        [ "$found" -eq 1 ] || return 0
        sleep 2
    done
}

# Unmounts everything below DIR, deepest first, lazily when a plain unmount is refused; returns
# non-zero when something is still mounted there afterwards.
release_root() {
    local dir=$1 target
    kill_processes_in "$dir" >>"$log"
    for _ in 1 2 3; do
        [ -n "$(mounts_below "$dir")" ] || return 0
        while read -r target; do
            umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || true
        done < <(mounts_below "$dir" | sort -r)
    done
    [ -z "$(mounts_below "$dir")" ]
}

safe_remove() {
    local dir=$1
    [ -n "$dir" ] && [ -d "$dir" ] || return 0
    case $dir in
    "$work"/?* | "$cache"/.?*) ;;
    *)
        echo "fresh-machine: refusing to remove $dir: not one of this script's folders" >&2
        return 1
        ;;
    esac
    if ! release_root "$dir"; then
        echo "fresh-machine: left $dir in place: still mounted below it:" >&2
        mounts_below "$dir" >&2
        return 1
    fi
    # --one-file-system as a second guard: rm does not step into another file system.
    rm -rf --one-file-system -- "$dir"
}

print_tail() { # FILE FIRST-LINE WHAT
    echo "--- the last 40 lines of $3 (full log: $log)"
    tail -n +"$2" "$1" | tail -n 40
    echo "---"
}

# shellcheck disable=SC2317 # run by the EXIT trap
on_exit() {
    local status=$? dir
    trap '' INT TERM
    if [ -n "$cmd_pid" ]; then
        kill -TERM "$cmd_pid" 2>/dev/null || true
        wait "$cmd_pid" 2>/dev/null || true
    fi
    if [ -n "$interrupted" ]; then
        echo "fresh-machine $release: interrupted by SIG$interrupted while $step; log: $log"
        echo "fresh-machine $release: interrupted by SIG$interrupted while $step" >>"$log"
    elif [ "$status" -ne 0 ] && [ "$verdict_done" -eq 0 ]; then
        [ "$log" = /dev/null ] || print_tail "$log" 1 "the log"
        echo "fresh-machine $release: FAILED while $step (status $status); log: $log"
        echo "fresh-machine $release: FAILED while $step (status $status)" >>"$log"
    fi
    rm -f "${remove_files[@]}"
    for dir in "${remove_dirs[@]}"; do
        safe_remove "$dir" || status=1
    done
    if [ -n "$base" ]; then
        if [ "$keep" -eq 1 ]; then
            if release_root "$base"; then
                echo "fresh-machine: kept the root at $base"
            else
                echo "fresh-machine: kept the root at $base, but it is still mounted below" >&2
                status=1
            fi
        else
            safe_remove "$base" || status=1
        fi
    fi
    exit "$status"
}
trap on_exit EXIT
trap 'interrupted=INT && exit 130' INT
trap 'interrupted=TERM && exit 143' TERM

# --- Set-up ---------------------------------------------------------------------------------

ensure_debootstrap() {
    command -v debootstrap >/dev/null 2>&1 && return 0
    say "installing debootstrap on the host"
    export DEBIAN_FRONTEND=noninteractive
    logged apt-get -o DPkg::Lock::Timeout=600 install -y -q debootstrap || {
        logged apt-get -o DPkg::Lock::Timeout=600 update -q
        logged apt-get -o DPkg::Lock::Timeout=600 install -y -q debootstrap
    }
}

# The host's apt sources name the mirrors this machine can reach: the archive is the one that
# carries the host's own release, the security archive the one that carries its -security suite.
read_mirrors() {
    local host_release site suite
    # shellcheck disable=SC2016 # apt's own fields, not the shell's
    local format='$(SITE) $(RELEASE)'
    # shellcheck source=/dev/null
    host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    archive=
    security=
    while read -r site suite; do
        case $suite in
        "$host_release") archive=${archive:-$site} ;;
        *-security) security=${security:-$site} ;;
        esac
    done < <(apt-get indextargets --no-release-info --format "$format" \
        'Created-By: Packages' 'Target-Of: deb')
    [ -n "$archive" ] || die "found no archive for $host_release in the host's apt sources"
}

suite_reachable() { # SITE SUITE
    local probe
    probe=$(mktemp "$work/.probe.XXXXXX")
    logged /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file \
        "$1/dists/$2/InRelease" "$probe"
    local status=$?
    rm -f "$probe"
    return "$status"
}

# The pristine root: what debootstrap makes, as a tar file that no run ever changes.
ensure_cache() {
    local arch build
    arch=$(dpkg --print-architecture)
    tarball=$cache/$release-$arch-minbase.tar
    mkdir -p "$cache"
    exec 8>"$cache/.$release-$arch.lock"
    flock 8
    if [ -s "$tarball" ]; then
        say "using the cached $release root $tarball"
    else
        say "making the $release root with debootstrap from $archive (kept as $tarball)"
        local started=$SECONDS
        build=$(mktemp -d "$cache/.$release-$arch-build.XXXXXX")
        remove_dirs+=("$build")
        chmod 755 "$build" # it becomes the root folder of every copy
        logged debootstrap --variant=minbase "$release" "$build" "$archive"
        release_root "$build"
        logged tar -C "$build" --numeric-owner --xattrs --xattrs-include='*' -cpf "$tarball.part" .
        mv "$tarball.part" "$tarball"
        safe_remove "$build"
        remove_dirs=()
        say "made the $release root in $((SECONDS - started)) s"
    fi
    exec 8>&-
}

# Gives the copy the apt sources a freshly installed machine has: the release's main archive,
# and its -updates and -security suites where this host reaches them.
write_sources() {
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg suites=$release signed_by=
    suite_reachable "$archive" "$release" || die "$archive has no $release"
    suite_reachable "$archive" "$release-updates" && suites+=" $release-updates"
    [ -f "$base$keyring" ] && signed_by="Signed-By: $keyring"
    {
        printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\n%s\n' \
            "$archive" "$suites" "$signed_by"
        if [ -n "$security" ] && suite_reachable "$security" "$release-security"; then
            printf '\nTypes: deb\nURIs: %s\nSuites: %s\nComponents: main\n%s\n' \
                "$security" "$release-security" "$signed_by"
            suites+=" $release-security"
        fi
    } >"$base/etc/apt/sources.list.d/debian.sources"
    rm -f "$base/etc/apt/sources.list"
    say "apt in the root: $suites"
}

prepare_copy() {
    logged tar -C "$base" --numeric-owner --xattrs --xattrs-include='*' -xpf "$tarball"
    chmod 755 "$base" # as / is everywhere: apt's download user must get through it
    write_sources
    # The copy may hold a symbolic link here that points into the host: replace, never follow.
    rm -f "$base/etc/resolv.conf"
    cp -L /etc/resolv.conf "$base/etc/resolv.conf"
    [ -e "$base/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost\n' \
        >"$base/etc/hosts"
    # A chroot has no init: keep package scripts from starting daemons that would outlive a run.
    printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
    chmod 755 "$base/usr/sbin/policy-rc.d"
}

clone_project() {
    local commit
    commit=$(host_git -C "$repo" rev-parse HEAD)
    say "testing commit $(host_git -C "$repo" log -1 --format='%h %s' HEAD)"
    [ -z "$(host_git -C "$repo" status --porcelain)" ] ||
        say "the work tree has changes that are not committed; they are not tested"
    logged host_git clone --no-hardlinks "$repo" "$base$clone_dir"
    if [ "$(host_git -C "$base$clone_dir" rev-parse HEAD)" != "$commit" ]; then
        host_git -C "$base$clone_dir" cat-file -e "$commit^{commit}" 2>/dev/null ||
            logged host_git -C "$base$clone_dir" fetch "$repo" "$commit"
        logged host_git -C "$base$clone_dir" checkout --detach "$commit"
    fi
}

# The two commands of the fenced sh block under "## Quick start", comments taken off.
read_quick_start() {
    local readme=$base$clone_dir/README.md block
    block=$(awk '
        /^```sh[[:space:]]*$/ && section { inside = 1; next }
        inside && /^```/ { exit }
        inside { print; next }
        /^## / { section = ($0 == "## Quick start") }
    ' "$readme" | sed -E 's/(^|[[:space:]])#.*$//; s/^[[:space:]]+//; s/[[:space:]]+$//')
    play_command=$(grep -F 'scripts/play.sh' <<<"$block" || true)
    test_command=$(grep -F 'scripts/test.sh' <<<"$block" || true)
    if [ -z "$play_command" ] || [ "$(wc -l <<<"$play_command")" -ne 1 ]; then
        die "README.md's quick start has not exactly one line with scripts/play.sh"
    fi
    if [ -z "$test_command" ] || [ "$(wc -l <<<"$test_command")" -ne 1 ]; then
        die "README.md's quick start has not exactly one line with scripts/test.sh"
    fi
    echo "play command: $play_command" >>"$log"
    echo "test command: $test_command" >>"$log"
}

# What a chroot needs, all of it new: a /dev of its own on a tmpfs with only the usual device
# nodes, because a bind of the host's /dev would put the host's devices inside a folder that is
# removed afterwards.
mount_root() {
    local dir
    for dir in proc sys dev run; do
        if [ ! -d "$base/$dir" ] || [ -L "$base/$dir" ]; then
            die "$base/$dir is not a plain folder"
        fi
    done
    mount -t proc proc "$base/proc"
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$base/sys"
    mount -t tmpfs -o mode=755,nosuid,size=16m dev "$base/dev"
    mknod -m 666 "$base/dev/null" c 1 3
    mknod -m 666 "$base/dev/zero" c 1 5
    mknod -m 666 "$base/dev/full" c 1 7
    mknod -m 666 "$base/dev/random" c 1 8
    mknod -m 666 "$base/dev/urandom" c 1 9
    mknod -m 666 "$base/dev/tty" c 5 0
    ln -s /proc/self/fd "$base/dev/fd"
    ln -s /proc/self/fd/0 "$base/dev/stdin"
    ln -s /proc/self/fd/1 "$base/dev/stdout"
    ln -s /proc/self/fd/2 "$base/dev/stderr"
    mkdir "$base/dev/pts" "$base/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5,nosuid,noexec devpts "$base/dev/pts"
    ln -s pts/ptmx "$base/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$base/dev/shm"
    mount -t tmpfs -o mode=755,nosuid,nodev run "$base/run"
    mkdir -m 1777 "$base/run/lock"
}

# --- The two commands -----------------------------------------------------------------------

# Runs a command line in the root as a person would on a fresh machine: as root, from the
# clone's top folder, with no display, no locale, nothing else in the environment and no input.
# Sets status, seconds, first_line (where its output starts in the log) and last_error (its last
# line on stderr). It runs in the background so that an interrupt stops it at once.
run_in_root() { # NAME COMMAND
    local errors tee_pid left started=$SECONDS
    errors=$(mktemp "$work/.stderr.XXXXXX")
    remove_files+=("$errors")
    echo "== the $1 command: $2" >>"$log"
    first_line=$(($(wc -l <"$log") + 1))
    exec 3> >(tee -a "$log" >"$errors")
    tee_pid=$!
    timeout --kill-after=30 "$limit" chroot "$base" /usr/bin/env -i PATH="$root_path" \
        HOME=/root TERM=dumb /bin/sh -c "cd $clone_dir && $2" </dev/null >>"$log" 2>&3 3>&- &
    cmd_pid=$!
    exec 3>&-
    status=0
    wait "$cmd_pid" || status=$?
    cmd_pid=
    # Nothing that the command started may outlive it; what did is named, and ended.
    left=$(kill_processes_in "$base" | paste -sd ";" -)
    [ -z "$left" ] || say "the $1 command left processes running in the root: $left"
    wait "$tee_pid" || true
    seconds=$((SECONDS - started))
    last_error=$(tail -n 1 "$errors")
    echo "== the $1 command ended with status $status after $seconds s" >>"$log"
}

ended_how() { # NAME EXPECTED-STATUS
    case $status in
    124 | 137) echo "$1 command timed out after $seconds s (MOZARO_FRESH_TIMEOUT=$limit)" ;;
    *) echo "$1 command ended with status $status, not $2 ($seconds s)" ;;
    esac
}

# Runs a command in the root that must end with status 0 and says how it went: sets verdict,
# and failed when the command did not pass.
run_passing() { # NAME, as run_in_root takes it; WHAT, as the lines name it; COMMAND
    step="running $2"
    say "running $2: $3"
    run_in_root "$1" "$3"
    if [ "$status" -eq 0 ]; then
        verdict="${2#the } passed ($seconds s)"
    else
        failed=1
        verdict=$(ended_how "$1" 0)
        print_tail "$log" "$first_line" "the $1 command's output"
    fi
    say "$verdict"
}

# --- Main -----------------------------------------------------------------------------------

mkdir -p "$work"
base=$(mktemp -d "$work/$release-$(date +%Y%m%d-%H%M%S)-XXXX")
log=$base.log
: >"$log"
echo "fresh-machine: log $log"
started_all=$SECONDS

step="installing debootstrap"
ensure_debootstrap
step="reading the host's apt sources"
read_mirrors
step="making the pristine $release root"
ensure_cache
step="copying the root"
prepare_copy
step="cloning the project"
clone_project
step="reading the quick start from README.md"
read_quick_start
step="mounting the root"
mount_root

# The play command first: it is the first thing the README asks of a newcomer, so it gets the
# machine as it comes and proves alone that it installs and builds everything it needs. The
# test command then shows that a second command finds the set-up done and adds the tests.
step="running the play command"
say "running the play command: $play_command"
run_in_root play "$play_command"
failed=0
if [ "$status" -eq 1 ] && [[ $last_error == "$no_display_prefix"* ]]; then
    play_verdict="play command ended with the no-display line and status 1 ($seconds s)"
else
    failed=1
    if [ "$status" -eq 1 ]; then
        play_verdict="play command ended with status 1 ($seconds s) without the no-display line"
        play_verdict+=" (its last line on stderr: ${last_error:0:72})"
    else
        play_verdict=$(ended_how play 1)
    fi
    print_tail "$log" "$first_line" "the play command's output"
    echo "its last line on stderr: $last_error"
    echo "expected a line starting: $no_display_prefix"
fi
say "$play_verdict"

run_passing test "the test command" "$test_command"
test_verdict=$verdict
run_passing autopkgtest "the package's autopkgtest" "$autopkgtest_command"
autopkgtest_verdict=$verdict

rm -f "${remove_files[@]}"
verdicts="$play_verdict; $test_verdict; $autopkgtest_verdict"
verdict="fresh-machine $release: $verdicts"
[ "$failed" -eq 0 ] || verdict="fresh-machine $release: FAILED: $verdicts"
verdict_done=1
echo "$verdict" >>"$log"
echo "fresh-machine: all took $((SECONDS - started_all)) s; log: $log"
echo "$verdict"
exit "$failed"
