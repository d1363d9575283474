#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
"""A whole game played by keys, as a blind player plays it, with Orca as the judge.

    orca_game.py PROGRAM QT_VERSION

Starts Orca (Debian's screen reader) and PROGRAM in a private D-Bus session and X server,
plays a whole game with X key events, each key chosen from what Orca said before it, and
checks at each moment that Orca says the words of SAYS. QT_VERSION is the version of Qt that
PROGRAM was built with, printed with Orca's own.
Prints what Orca said at each moment, and what the program wrote to its standard error, which
must be nothing. Exit status 0 when Orca said everything it should, 1 with the reason
otherwise. MOZARO_ORCA_LOG=FILE keeps Orca's debug log in FILE.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
import orca_speech  # noqa: E402
from desktop_session import Failed  # noqa: E402
from orca_speech import key  # noqa: E402

NAME = "orca_game"
TITLE_PART = "drag and drop"
PIECES = 30
ROWS = 5
EMPTY, FILLED = "празна", "попълнена"
SUCCESS = "Правилно подреден пъзел!"

# What Orca must say at each moment of the game, in this order, among whatever else it says
# (its role words, the keys it echoes). {cell} and {piece} are the numbers of the cell and the
# tray piece that the moment is about, {state} the cell's state (EMPTY or FILLED), {next} the
# piece of the slot that takes the focus after a drop.
SAYS = {
    "start": [TITLE_PART, "Текст"],
    "Tab onto a cell": ["Клетка {cell}", "{state}"],
    "Tab onto the clear button": ["Изчисти"],
    "Tab onto a slot": ["Парче {piece}"],
    # The outline and the focus go to the cell at the board's edge in the slot's row, and the
    # program says which piece is carried.
    "pick-up": ["Клетка {cell}", "{state}", "Взето е парче {piece}"],
    "carry onto a cell": ["Клетка {cell}", "{state}"],
    # The focus goes back to the slot, and the piece stays in the tray.
    "Escape while carrying": ["Парче {piece}", "Парче {piece} е върнато"],
    # The piece stays carried on the cell, and the focus with it.
    "refused drop": ["Парче {piece} не е за клетка {cell}"],
    # The focus goes on to the next slot, or to the clear button once the tray is empty.
    "accepted drop": ["Парче {next}", "Парче {piece} е в клетка {piece}"],
    "last drop": ["Изчисти", "Парче {piece} е в клетка {piece}", SUCCESS],
    "reset": ["Нова подредба на парчетата"],
    "Shift+Tab onto a cell": ["Клетка {cell}", "{state}"],
    # Orca's own keys during a carry are Orca's: "where am I" names the cell the piece is
    # carried over, and flat review answers; neither drops the piece.
    "where am I while carrying": ["Клетка {cell}"],
    "flat review while carrying": [],
    # The mouse's drag is told as the keyboard's: the pick-up at the press, and the put-back
    # when it is let go where nothing takes the piece.
    "mouse press on a slot": ["Взето е парче {piece}"],
    "mouse let go off the board": ["Парче {piece} е върнато"],
    "mouse click on a slot": ["Взето е парче {piece}", "Парче {piece} е върнато"],
    # The clear button clicked while a piece is carried by keys: the piece goes back, then
    # the new deal.
    "mouse click on the clear button while carrying": ["Парче {piece} е върнато",
                                                       "Нова подредба на парчетата"],
    "mouse click on the text panel": ["Текст"],
    # Say All reads the text panel, and never the hidden note behind it.
    "Say All from the text panel": [SUCCESS],
    "Shift+Tab onto the clear button": ["Изчисти"],
    # Five quick pick-ups, each put back: the last sentence is the last put-back's.
    "quick keys": ["Парче {piece} е върнато"],
    # The key H shows the whole picture faintly in the empty cells, and hides it again.
    "H shows the whole picture": ["Картината е показана"],
    "H hides the whole picture": ["Картината е скрита"],
    # Ctrl+O opens the file chooser, which Orca names by its title; a picture chosen there by
    # its name is told by its file's name, then the new deal.
    "Ctrl+O opens the chooser": ["Отваряне на картина"],
    "a picture of one's own": ["Нова картина: {file}", "Нова подредба на парчетата"],
}
# The picture of one's own: a picture of Debian's (desktop-base), under a name typed by keys,
# in the pictures folder of the program's own home.
OWN_PICTURE = "/usr/share/desktop-base/softwaves-theme/grub/grub-16x9.png"
OWN_PICTURE_NAME = "waves.png"

# What the window never shows, and so Orca never says: the hidden note's words.
HIDDEN_NOTE_WORDS = ("6 колони по 5 реда", "300 на 250 точки", "50 на 50 точки")
# Sentences of a drop, which Orca's keys during a carry must never bring.
DROP_WORDS = (" е в клетка ", " не е за клетка ")
# Orca's Bulgarian name of the role "notification", which it says before a notification's
# text unless the notification stands in a status bar.
NOTIFICATION_ROLE = "известяване"
# Orca 43 drops the events of a flood, and says so in its log.
FLOOD_LINE = r"due to flood"
# Where the window shows a tray slot, the bare window between the board and the text panel,
# the clear button and the text panel, in pixels of its client area (tests/e2e/window_layout.h).
FIRST_SLOT = (25, 57)
BARE_WINDOW = (300, 288)
CLEAR_BUTTON = (536, 12)
TEXT_PANEL = (300, 350)


class Game:
    """The game as the player knows it from what Orca said: which cells are filled, which
    piece is in the focused slot, and a record of every moment."""

    def __init__(self, orca, process, window):
        self.orca = orca
        self.process = process
        self.window = window
        self.says = SAYS
        self.filled = set()
        self.transcript = []

    def state(self, cell):
        return FILLED if cell in self.filled else EMPTY

    def press(self, name, keys, delay=20):
        """Starts the moment NAME with KEYS, DELAY milliseconds apart; returns the number of
        its first sentence."""
        if self.process.poll() is not None:
            raise Failed(f"{name}: the program ended with status {self.process.returncode}")
        since = self.orca.mark()
        self.transcript.append((name, keys, since))
        key(*keys, delay=delay)
        return since

    def moment(self, name, keys, **numbers):
        """Presses KEYS and waits until Orca has said the moment's words, filled in with
        NUMBERS."""
        since = self.press(name, keys)
        expected = [text.format(**numbers) for text in self.says[name]]
        self.orca.wait_for(expected, since, f"{name} ({' '.join(keys)})")

    def filling(self, step):
        """Runs STEP, a moment that fills or empties cells, and waits until Orca has
        forgotten what it read of them before; returns what STEP returns."""
        forgotten = self.orca.forgettings()
        result = step()
        self.orca.wait_until_forgotten(forgotten, "the cells changed")
        return result

    def heard(self, name, keys, field, **numbers):
        """As moment, for a moment whose cell or piece the player learns from Orca: presses
        KEYS, waits until Orca names a cell (FIELD "cell") or a piece (any other FIELD) other
        than the pieces among NUMBERS, and checks the moment's words with that number as
        FIELD; returns the number."""
        since = self.press(name, keys)
        what = f"{name} ({' '.join(keys)})"
        word, besides = ("Клетка", ()) if field == "cell" else ("Парче", numbers.values())
        number = self.orca.wait_for_number(word, since, what, besides)
        numbers[field] = number
        if field == "cell":
            numbers["state"] = self.state(number)
        self.orca.wait_for([text.format(**numbers) for text in self.says[name]], since, what)
        return number

    def mouse(self, name, point, *actions):
        """Starts the moment NAME by moving the pointer to POINT of the window and doing
        ACTIONS there with xdotool (mousedown 1, mouseup 1, click 1); returns the number of
        its first sentence."""
        keys = [f"mouse {' '.join(actions)} at {point[0]},{point[1]}"]
        if self.process.poll() is not None:
            raise Failed(f"{name}: the program ended with status {self.process.returncode}")
        since = self.orca.mark()
        self.transcript.append((name, keys, since))
        desktop_session.xdotool("mousemove", "--window", self.window, *map(str, point))
        for action in actions:
            desktop_session.xdotool(*action.split())
        return since

    def expect(self, name, since, **numbers):
        """Waits until Orca, from SINCE, has said the words of the moment NAME."""
        expected = [text.format(**numbers) for text in self.says[name]]
        self.orca.wait_for(expected, since, name)

    def never(self, words, since, what):
        """Checks that Orca, from SINCE, said none of WORDS."""
        for said in self.orca.said(since):
            for word in words:
                if word in said:
                    raise Failed(f"{what}: Orca said «{said}»")

    def pick_up(self, piece):
        return self.heard("pick-up", ["space"], "cell", piece=piece)

    def carry(self, cell, piece):
        """Carries PIECE from CELL to its own cell, one arrow key at a time."""
        while cell != piece:
            column, row = divmod(cell, ROWS)
            if column != piece // ROWS:
                step, arrow = (ROWS, "Right") if column < piece // ROWS else (-ROWS, "Left")
            else:
                step, arrow = (1, "Down") if row < piece % ROWS else (-1, "Up")
            cell += step
            self.moment("carry onto a cell", [arrow], cell=cell, state=self.state(cell))

    def drop(self, piece, last):
        """Drops PIECE on its own cell; returns the piece of the slot that has the focus
        next, or None after the last drop."""
        self.filled.add(piece)
        if last:
            self.filling(lambda: self.moment("last drop", ["space"], piece=piece))
            return None
        following = self.filling(lambda: self.heard("accepted drop", ["space"], "next",
                                                    piece=piece))
        if following == piece or following in self.filled:
            raise Failed(f"accepted drop: the focus went to Парче {following}, which has "
                         f"left the tray")
        return following

    def print_transcript(self):
        marks = [since for _, _, since in self.transcript] + [self.orca.mark()]
        print("What Orca said, moment by moment (/ where it stopped speaking):")
        for (name, keys, since), until in zip(self.transcript, marks[1:]):
            said = " | ".join("/" if entry is orca_speech.INTERRUPTION
                              else entry.replace("\n", " ")
                              for entry in self.orca.record(since, until))
            print(f"  {name} [{' '.join(keys) or '-'}]: {said}")


def mouse_drags(game):
    """A slot pressed with the mouse and let go off the board, then clicked without a move."""
    since = game.mouse("mouse press on a slot", FIRST_SLOT, "mousedown 1")
    piece = game.orca.wait_for_number("Взето е парче", since, "mouse press on a slot")
    since = game.mouse("mouse let go off the board", BARE_WINDOW, "mouseup 1")
    game.expect("mouse let go off the board", since, piece=piece)
    since = game.mouse("mouse click on a slot", FIRST_SLOT, "click 1")
    game.expect("mouse click on a slot", since, piece=piece)


def orcas_keys_while_carrying(game, piece):
    """Orca's "where am I" and a flat review key during a carry: Orca answers, nothing is
    dropped, and the carry goes on until Escape puts the piece back."""
    cell = game.pick_up(piece)
    since = game.orca.mark()
    game.moment("where am I while carrying", ["KP_Enter"], cell=cell)
    review = game.press("flat review while carrying", ["KP_Begin"])
    game.orca.wait_for_silence(review, "flat review while carrying")
    game.moment("Escape while carrying", ["Escape"], piece=piece)
    game.never(DROP_WORDS, since, "Orca's keys while carrying")


def place_pieces(game, piece, count):
    """Places COUNT pieces, the first PIECE, each onto its own cell as the focus gives them;
    returns the piece of the slot with the focus next."""
    for placed in range(count):
        cell = game.pick_up(piece)
        game.carry(cell, piece)
        piece = game.drop(piece, last=len(game.filled) == PIECES - 1)
    return piece


def quick_keys(game, piece):
    """Five quick pick-ups of PIECE, 30 ms apart, each put back: whatever Orca leaves out, the
    last sentence it says of the game is the last put-back."""
    since = game.press("quick keys", ["space", "Escape"] * 5, delay=30)
    game.expect("quick keys", since, piece=piece)
    said = [text for text in game.orca.wait_for_silence(since, "quick keys")
            if "парче" in text.lower() and ("Взето" in text or "върнато" in text)]
    if not said or f"Парче {piece} е върнато" not in said[-1]:
        raise Failed(f"quick keys: the last sentence of the game was not the put-back: "
                     f"{' | '.join(said)}")


def play(game, window):
    orca = game.orca

    # The window takes the keyboard's focus, without a window manager; Orca reads the window
    # and the text panel, which has the focus at start-up.
    since = orca.mark()
    game.transcript.append(("start", [], since))
    desktop_session.xdotool("windowfocus", "--sync", window)
    orca.wait_for(game.says["start"], since, "start")
    mouse_drags(game)

    # Tab through the board, onto the clear button, then onto the first slot.
    for cell in range(PIECES):
        game.moment("Tab onto a cell", ["Tab"], cell=cell, state=EMPTY)
    game.moment("Tab onto the clear button", ["Tab"])
    piece = game.heard("Tab onto a slot", ["Tab"], "piece")

    # The first piece: picked up and put back with Escape, with Orca's own keys in between;
    # picked up again and dropped on a cell not its own, which leaves it carried there;
    # carried on to its own cell.
    orcas_keys_while_carrying(game, piece)
    cell = game.pick_up(piece)
    if cell == piece:
        arrow, cell = ("Right", cell + ROWS) if cell < ROWS else ("Left", cell - ROWS)
        game.moment("carry onto a cell", [arrow], cell=cell, state=game.state(cell))
    game.moment("refused drop", ["space"], piece=piece, cell=cell)
    game.carry(cell, piece)
    piece = game.drop(piece, last=False)

    # Half the pieces; then the next one picked up and the clear button clicked with the
    # mouse, which puts it back and deals anew, told in full.
    piece = place_pieces(game, piece, PIECES // 2 - 1)
    game.pick_up(piece)
    game.filled.clear()
    game.filling(lambda: game.expect(
        "mouse click on the clear button while carrying",
        game.mouse("mouse click on the clear button while carrying", CLEAR_BUTTON, "click 1"),
        piece=piece))

    # A whole game from there, as the focus gives the pieces.
    piece = game.heard("Tab onto a slot", ["Tab"], "piece")
    place_pieces(game, piece, PIECES)

    # Say All from the text panel reads the success text, and nothing hidden after it.
    game.mouse("mouse click on the text panel", TEXT_PANEL, "click 1")
    game.expect("mouse click on the text panel", game.transcript[-1][2])
    orca.wait_for_silence(game.press("the panel's start", ["ctrl+Home"]), "the panel's start")
    since = game.press("Say All from the text panel", ["KP_Add"])
    game.expect("Say All from the text panel", since)
    orca.wait_for_silence(since, "Say All from the text panel")
    game.never(HIDDEN_NOTE_WORDS, since, "Say All from the text panel")
    game.moment("Shift+Tab onto the clear button", ["shift+Tab"])

    # The clear button deals anew: the slots are back in the tray, and the board is empty.
    game.filled.clear()
    game.filling(lambda: game.moment("reset", ["space"]))
    piece = game.heard("Tab onto a slot", ["Tab"], "piece")
    quick_keys(game, piece)
    game.moment("H shows the whole picture", ["h"])
    game.moment("H hides the whole picture", ["h"])

    # Nothing the game did so far was a flood for Orca: it dropped no event.
    check_no_flood(orca.log_lines(FLOOD_LINE), "the game")

    # A picture of one's own, chosen with Ctrl+O by keys: the chooser opens in the pictures
    # folder, where the file's name and Return choose it. Qt's chooser shows some 90 widgets at
    # once, whose events Orca may prune as a flood while it reads the chooser all the same;
    # the game's own events after it never are one.
    game.moment("Ctrl+O opens the chooser", ["ctrl+o"])
    opened = len(orca.log_lines(FLOOD_LINE))
    name_keys = ["period" if letter == "." else letter for letter in OWN_PICTURE_NAME]
    game.filling(lambda: game.moment("a picture of one's own", name_keys + ["Return"],
                                     file=OWN_PICTURE_NAME))
    game.moment("Tab onto the clear button", ["shift+Tab"])
    game.moment("Shift+Tab onto a cell", ["shift+Tab"], cell=PIECES - 1, state=EMPTY)

    # The game's sentences came without a role word before them.
    game.never([NOTIFICATION_ROLE], 0, "the whole game")

    check_no_flood(orca.log_lines(FLOOD_LINE)[opened:], "the game after the chooser")


def check_no_flood(floods, what):
    """Fails when Orca's log tells of floods, the lines FLOODS, in WHAT."""
    if floods:
        raise Failed(f"{what}: Orca's log tells of a flood, {len(floods)} times: "
                     f"{floods[0].strip()}")


def own_home(folder):
    """The program's environment, with a home of its own under FOLDER whose pictures folder
    holds the picture of one's own."""
    home = os.path.join(folder, "home")
    pictures = os.path.join(home, "Картини")
    os.makedirs(os.path.join(home, ".config"))
    os.makedirs(pictures)
    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
        dirs.write('XDG_PICTURES_DIR="$HOME/Картини"\n')
    shutil.copy(OWN_PICTURE, os.path.join(pictures, OWN_PICTURE_NAME))
    environment = dict(os.environ, HOME=home)
    environment.pop("XDG_CONFIG_HOME", None)
    return environment


def inside(program, qt_version):
    with tempfile.TemporaryDirectory(prefix="mozaro-orca-game-") as folder:
        server = desktop_session.start_x_server()
        try:
            orca = orca_speech.Orca(folder)
        except BaseException:
            desktop_session.stop(server)
            raise
        try:
            # Orca says that it is on once it listens; the program starts after that, so that
            # it finds the screen reader on.
            desktop_session.wait_until("Orca's first sentence",
                                       lambda: orca.check_running() or orca.said(),
                                       patience=orca_speech.START_PATIENCE)
            print(f"Orca {orca.version}, Qt {qt_version}")
            errors = open(os.path.join(folder, "program-errors.txt"), "w+")
            process = subprocess.Popen([program], stderr=errors, env=own_home(folder))
            window = desktop_session.xdotool("search", "--sync", "--onlyvisible",
                                             "--name", TITLE_PART).split()[0]
            game = Game(orca, process, window)
            try:
                play(game, window)
            finally:
                desktop_session.stop(process)
                game.print_transcript()
                errors.seek(0)
                written = errors.read().strip()
                if written:
                    print(f"The program wrote:\n{written}")
            # The whole game, with Orca's review of the screen and Say All, left stderr empty.
            if written:
                raise Failed("the program wrote to its standard error while Orca read it")
        finally:
            orca.stop()
            desktop_session.stop(server)
            if os.environ.get("MOZARO_ORCA_LOG"):
                shutil.copy(orca.log_path, os.environ["MOZARO_ORCA_LOG"])


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "--inside":
            inside(argv[2], argv[3])
            print(f"{NAME}: Orca said everything it should")
            return 0
        if len(argv) == 3:
            return orca_speech.run_in_session(NAME, __file__,
                                              [os.path.abspath(argv[1]), argv[2]])
        print(__doc__, file=sys.stderr)
        return 2
    except Failed as failure:
        sys.stdout.flush()  # the transcript first, then why it failed
        print(f"{NAME}: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
