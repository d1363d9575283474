# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
"""Orca, Debian's screen reader, in a session of its own, and what it says.

A check that uses this runs itself again inside a private D-Bus session and runtime folder
(run_in_session), where the session starts the accessibility bus of at-spi2-core on demand.
There it starts an X server of its own (desktop_session.start_x_server), then Orca (Orca), then
the program it checks, and plays it with X key events (key). Orca runs with fresh settings, in
Bulgarian, with speech on; with no speech engine installed it still writes every sentence it
would say into its debug log, which it writes here into a terminal of ours, so that each line
comes as Orca writes it. Orca.wait_for waits until Orca has said given words, in order, and
tells what it said instead when it does not.
"""

import os
import pty
import re
import subprocess
import sys
import threading
import time
import tty

from desktop_session import PATIENCE, POLL, Failed, stop, wait_until, xdotool
import desktop_session

START_PATIENCE = 60.0

# Debian's Orca in Bulgarian, as a Bulgarian player hears it: in the Bulgarian locale, which
# the check makes from the locale sources of Debian's locales package into a folder of its own
# (LOCPATH), so that the machine's own locales stay as they are.
ORCA_LOCALE = "bg_BG.UTF-8"
LOCALE_SOURCE = "/usr/share/i18n/locales/bg_BG"

# "12:34:56.789012 - SPEECH OUTPUT: 'text'", then the voice, as Orca writes it to its debug log.
# A sentence that holds line breaks goes on in lines indented by the width of the time stamp.
SPEECH_START = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)$")
SPEECH_END = re.compile(r"^(.*?)'(?: voice=\S+)?\s*(?:\{.*\}|\[.*\]|ACSS.*)?$", re.DOTALL)
TIME_STAMPED = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
CONTINUED = " " * 18
# Orca 48 keeps what it has made of an object's description for up to two seconds, and says
# so in its log each time it forgets.
FORGETTING_LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - GENERATOR: Clearing cache\.$")
FORGETS_FROM_VERSION = 48
# Orca stops what it is saying, and drops what it has queued, when a key is pressed or the
# focus moves; it says so in its log.
INTERRUPTING_LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - DEFAULT: Interrupting presentation$")
INTERRUPTION = None  # in the record of what Orca said: here it stopped speaking


def other_orcas():
    """The processes of this user named orca. Debian's Orca refuses to start beside any of
    them, even one in another D-Bus session."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read().strip()
            owner = os.stat(f"/proc/{entry}").st_uid
        except OSError:
            continue
        if name == "orca" and owner == os.getuid():
            found.append(int(entry))
    return found


def run_in_session(name, script, arguments):
    """Runs SCRIPT --inside ARGUMENTS in a desktop session of its own (desktop_session.py),
    once no other Orca of this user runs; returns its exit status."""
    running = other_orcas()
    if running:
        print(f"{name}: another Orca of this user is running (pid "
              f"{', '.join(map(str, running))}), and Orca refuses to start beside it",
              file=sys.stderr)
        return 1
    return desktop_session.run_in_session(name, script, arguments, tools=(("orca", "orca"),))


def make_locale(folder):
    """Compiles the Bulgarian locale into FOLDER/locales; returns that folder, for LOCPATH."""
    if not os.path.exists(LOCALE_SOURCE):
        raise Failed(f"{LOCALE_SOURCE} is missing (package locales)")
    locales = os.path.join(folder, "locales")
    os.makedirs(locales, exist_ok=True)
    made = subprocess.run(["localedef", "-i", "bg_BG", "-f", "UTF-8",
                           os.path.join(locales, ORCA_LOCALE)],
                          capture_output=True, text=True, check=False)
    if made.returncode not in (0, 1):  # 1: made, with warnings
        raise Failed(f"localedef could not make {ORCA_LOCALE}: {made.stderr.strip()}")
    return locales


def key(*keys, delay=20):
    """Presses and releases each key in turn, DELAY milliseconds apart, as X events to the
    window with the focus."""
    xdotool("key", "--delay", str(delay), *keys)


def words(text):
    """A pattern that finds TEXT as it is written, with a number in it never read as the
    start of a longer one ("Клетка 1" is not found in "Клетка 12")."""
    pattern = re.escape(text)
    if text[:1].isdigit():
        pattern = r"(?<!\d)" + pattern
    if text[-1:].isdigit():
        pattern += r"(?!\d)"
    return pattern


class Orca:
    """Orca started in this session, with settings of its own under FOLDER, and the sentences
    it has said so far."""

    def __init__(self, folder):
        self.log_path = os.path.join(folder, "orca-debug.log")
        self._record = []  # sentences, and INTERRUPTION where Orca stopped speaking
        self._forgotten = 0
        self._sentence = None  # a sentence whose end has not come yet
        answer = subprocess.run(["orca", "--version"], capture_output=True, text=True,
                                check=False).stdout
        found = re.search(r"(\d+)\.\d+", answer)
        if not found:
            raise Failed(f"orca --version said {answer.strip()!r}, no version number")
        self.version = found.group(0)
        self.forgets = int(found.group(1)) >= FORGETS_FROM_VERSION
        self._lock = threading.Lock()
        # Orca writes its debug log through Python's buffered file, which writes at once only
        # into a terminal: it gets one, in raw mode so that the lines arrive as written.
        # Our own end stays open for as long as Orca runs, so that reading never finds the
        # terminal closed before Orca has opened it.
        self._terminal, self._orca_side = pty.openpty()
        tty.setraw(self._orca_side)
        env = dict(os.environ, LANG=ORCA_LOCALE, LOCPATH=make_locale(folder),
                   HOME=os.path.join(folder, "home"),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   XDG_DATA_HOME=os.path.join(folder, "data"),
                   XDG_CACHE_HOME=os.path.join(folder, "cache"))
        for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            env.pop(variable, None)
        for variable in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            os.makedirs(env[variable], exist_ok=True)
        self._output = open(os.path.join(folder, "orca-output.txt"), "wb")
        self.process = subprocess.Popen(
            ["orca", "--user-prefs", os.path.join(folder, "orca-settings"),
             "--debug-file", os.ttyname(self._orca_side)],
            env=env, stdin=subprocess.DEVNULL, stdout=self._output, stderr=self._output)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        pending = b""
        with open(self.log_path, "wb") as log:
            while True:
                try:
                    chunk = os.read(self._terminal, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                log.write(chunk)
                log.flush()
                pending += chunk
                *lines, pending = pending.split(b"\n")
                for line in lines:
                    self._take(line.decode("utf-8", "replace").rstrip("\r"))

    def _take(self, line):
        with self._lock:
            start = SPEECH_START.match(line)
            if start:
                self._sentence = start.group(1)
            elif self._sentence is not None and line.startswith(CONTINUED) \
                    and not TIME_STAMPED.match(line):
                self._sentence += "\n" + line[len(CONTINUED):]
            else:
                self._sentence = None
                if FORGETTING_LINE.match(line):
                    self._forgotten += 1
                elif INTERRUPTING_LINE.match(line):
                    self._record.append(INTERRUPTION)
                return
            end = SPEECH_END.match(self._sentence)
            if end:
                self._record.append(end.group(1))
                self._sentence = None

    def said(self, since=0, until=None):
        """The sentences Orca has said so far, from the mark SINCE to the mark UNTIL."""
        with self._lock:
            return [entry for entry in self._record[since:until] if entry is not INTERRUPTION]

    def heard(self, since=0, until=None):
        """As said, but only the sentences that Orca did not stop, or drop from its queue,
        before UNTIL: what a player hears in full."""
        with self._lock:
            record = self._record[since:until]
        kept = []
        for entry in record:
            if entry is INTERRUPTION:
                kept.clear()
            else:
                kept.append(entry)
        return kept

    def record(self, since=0, until=None):
        """What Orca said from the mark SINCE to the mark UNTIL, with INTERRUPTION where it
        stopped speaking."""
        with self._lock:
            return self._record[since:until]

    def mark(self):
        """A place in the record of what Orca says: what it says next comes after it."""
        with self._lock:
            return len(self._record)

    def forgettings(self):
        """How often Orca has forgotten what it made of the objects so far."""
        with self._lock:
            return self._forgotten

    def wait_until_forgotten(self, since, what):
        """Waits, with an Orca that keeps what it made of an object for a while, until it has
        forgotten it once more after it had done so SINCE times, so that it reads a state
        changed since then anew."""
        if self.forgets:
            wait_until(f"Orca {self.version} to forget what it read before {what}",
                       lambda: self.check_running() or self.forgettings() > since)

    def check_running(self):
        if self.process.poll() is not None:
            raise Failed(f"Orca ended with status {self.process.returncode}; its output is "
                         f"in {self._output.name}")

    def wait_for(self, expected, since, what, patience=PATIENCE):
        """Waits until Orca, from the sentence numbered SINCE, has said each text of EXPECTED,
        in that order, within one sentence or across several; returns the sentences said."""
        patterns = [re.compile(words(text)) for text in expected]

        def heard(said):
            text = " ".join(said)
            place = 0
            for pattern in patterns:
                found = pattern.search(text, place)
                if not found:
                    return False
                place = found.end()
            return True

        deadline = time.monotonic() + patience
        while True:
            self.check_running()
            said = self.said(since)
            if heard(said):
                return said
            if time.monotonic() > deadline:
                wanted = " … ".join(f"«{text}»" for text in expected)
                raise Failed(f"{what}: waited {patience:.0f} s for Orca to say {wanted}; "
                             f"it said: {' | '.join(said) or 'nothing'}")
            time.sleep(POLL)

    def wait_for_silence(self, since, what, quiet=1.0, patience=PATIENCE):
        """Waits until Orca, having said something from the mark SINCE on, has said nothing
        more for QUIET seconds; returns the sentences said from SINCE."""
        deadline = time.monotonic() + patience
        last_count, last_change = -1, time.monotonic()
        while True:
            self.check_running()
            count = self.mark()
            now = time.monotonic()
            if count != last_count:
                last_count, last_change = count, now
            elif count > since and now - last_change >= quiet:
                return self.said(since)
            if now > deadline:
                raise Failed(f"{what}: Orca did not fall silent within {patience:.0f} s; it "
                             f"said: {' | '.join(self.said(since)) or 'nothing'}")
            time.sleep(POLL)

    def log_lines(self, pattern):
        """The lines of Orca's debug log so far that PATTERN finds."""
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return [line.rstrip("\n") for line in log if re.search(pattern, line)]

    def wait_for_number(self, word, since, what, besides=(), patience=PATIENCE):
        """Waits until Orca, from the mark SINCE, has said WORD and a number after it, other
        than the numbers in BESIDES; returns the first such number."""
        pattern = re.compile(words(word) + r" (\d+)(?!\d)")
        deadline = time.monotonic() + patience
        while True:
            self.check_running()
            said = self.said(since)
            for found in pattern.finditer(" ".join(said)):
                if int(found.group(1)) not in besides:
                    return int(found.group(1))
            if time.monotonic() > deadline:
                raise Failed(f"{what}: waited {patience:.0f} s for Orca to say «{word} N»; "
                             f"it said: {' | '.join(said) or 'nothing'}")
            time.sleep(POLL)

    def stop(self):
        stop(self.process)
        os.close(self._orca_side)
        self._reader.join(timeout=PATIENCE)
        os.close(self._terminal)
        self._output.close()
