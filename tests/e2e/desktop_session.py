# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
"""A private desktop for the checks that speak to the accessibility bus.

A check runs itself again inside a D-Bus session and runtime folder of its own
(run_in_session), where the session starts the accessibility bus of at-spi2-core on demand.
There it starts an X server of its own (start_x_server), starts the program and plays it with
xdotool, waiting for what it expects with wait_until.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

PATIENCE = 15.0
POLL = 0.05
# What every such check runs, and the Debian package of each.
TOOLS = (("dbus-run-session", "dbus-daemon"), ("Xvfb", "xvfb"), ("xdotool", "xdotool"))


class Failed(Exception):
    pass


def run_in_session(name, script, arguments, tools=()):
    """Runs SCRIPT --inside ARGUMENTS in a D-Bus session and runtime folder of its own, and
    returns its exit status. TOOLS, pairs of a command and its package, are needed besides
    the session's own; NAME starts the line printed about one that is missing."""
    for tool, package in (*tools, *TOOLS):
        if not shutil.which(tool):
            print(f"{name}: {tool} is not installed (package {package})", file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory(prefix=f"mozaro-{name}-") as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        for variable in ("QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                         "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(variable, None)
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(script),
                   "--inside", *arguments]
        return subprocess.run(command, env=env, check=False).returncode


def start_x_server():
    """Starts Xvfb on the first free display, which it picks itself, and points DISPLAY at
    it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as answer:
        number = answer.readline().strip()
    if not number:
        server.kill()
        raise Failed("Xvfb did not start")
    os.environ["DISPLAY"] = f":{number}"
    return server


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_until(what, condition, patience=PATIENCE):
    """Waits until CONDITION gives something true, and gives it."""
    deadline = time.monotonic() + patience
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failed(f"waited {patience:.0f} s in vain for {what}")
        time.sleep(POLL)


def xdotool(*args):
    try:
        done = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                              timeout=PATIENCE, check=False)
    except subprocess.TimeoutExpired:
        raise Failed(f"xdotool {' '.join(args)} did not finish within {PATIENCE:.0f} s")
    if done.returncode != 0:
        raise Failed(f"xdotool {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout
