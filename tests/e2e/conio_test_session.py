#!/usr/bin/env python3
"""conio-test end to end: a whole session typed into the program, every screen checked.

    conio_test_session.py native PROGRAM WIDTHxHEIGHT [--golden FILE]
    conio_test_session.py wine RUNNER FEEDER PROGRAM [--golden FILE]

native: runs PROGRAM in a tmux pane of the given size (a private server, LC_ALL=C.UTF-8),
types session.txt with send-keys, reads the screen back with capture-pane (colours parsed
back into console attributes), and checks the exit status and that the terminal was handed
back. wine: runs the key feeder under Wine in RUNNER's 80x25 pane; the feeder starts PROGRAM
in its console, types the same session as console key records and writes the screens, read
from the console buffer, to a file. Both then run the same checks on the screens, and compare
the final screen with --golden, the final screen both sides must show.

Exits 0 when all checks pass, 1 when one fails, 77 (skipped) when tmux is missing.
"""
import argparse
import codecs
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION = os.path.join(HERE, "session.txt")
STEP_TIMEOUT = 15.0  # seconds for any one wait
RUN_TIMEOUT = 90.0  # seconds for a whole Wine run
SETTLE = 0.1  # a screen counts as drawn once it has not changed for this long

# Code page 437 as the console draws it: control bytes as their classic glyphs.
CONTROL_GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
                  "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191"
                  "\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


def cp437_glyph(byte):
    if byte < 0x20:
        return CONTROL_GLYPHS[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


class Screen:
    """What a console shows: characters (one glyph a cell), attributes, the cursor."""

    def __init__(self, width, height, cursor):
        self.width, self.height, self.cursor = width, height, cursor
        self.text = [[" "] * width for _ in range(height)]
        self.attrs = [[7] * width for _ in range(height)]

    def row(self, y, x0=0, x1=None):
        return "".join(self.text[y][x0:x1])

    def find(self, needle):
        """(x, y) of the first row that holds needle, or None."""
        for y in range(self.height):
            x = self.row(y).find(needle)
            if x >= 0:
                return x, y
        return None

    def render(self):
        return "\n".join("|" + self.row(y) + "|" for y in range(self.height))


# ---------------------------------------------------------------------------------------------
# The session


def read_session():
    steps = []
    with open(SESSION, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            verb, _, arg = line.partition(" ")
            steps.append((verb, arg))
    return steps


# ---------------------------------------------------------------------------------------------
# Screens from the key feeder's dump


def read_dump(path):
    """The named screens, and the exit status or the feeder's error."""
    screens, status, error = {}, None, None
    current, y = None, 0
    with open(path, encoding="ascii") as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "screen":
                w, h, cx, cy = map(int, fields[2:6])
                current, y = Screen(w, h, (cx, cy)), 0
                screens[fields[1]] = current
            elif fields[0] == "status":
                status = int(fields[1])
            elif fields[0] == "error":
                error = line[len("error "):].strip()
            else:
                chars = bytes.fromhex(fields[0])
                for x in range(current.width):
                    current.text[y][x] = cp437_glyph(chars[x])
                    current.attrs[y][x] = int(fields[1][4 * x:4 * x + 4], 16)
                y += 1
    return screens, status, error


# ---------------------------------------------------------------------------------------------
# Screens from tmux

ANSI_TO_DOS = [0, 4, 2, 6, 1, 5, 3, 7]  # ANSI colour number -> console colour (red/blue swapped)
SGR = re.compile(r"\x1b\[([0-9;]*)m")


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = self.bg = None  # None: the terminal's default
        self.bold = self.underline = self.reverse = False
        self.other = None  # a colour the console cannot have (256 colours, RGB)

    def apply(self, params):
        codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 4:
                self.underline = True
            elif c == 7:
                self.reverse = True
            elif c == 22:
                self.bold = False
            elif c == 24:
                self.underline = False
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = ANSI_TO_DOS[c - 30]
            elif 90 <= c <= 97:
                self.fg = ANSI_TO_DOS[c - 90] + 8
            elif c == 39:
                self.fg = None
            elif 40 <= c <= 47:
                self.bg = ANSI_TO_DOS[c - 40]
            elif 100 <= c <= 107:
                self.bg = ANSI_TO_DOS[c - 100] + 8
            elif c == 49:
                self.bg = None
            elif c in (38, 48):
                self.other = codes[i:i + 3] if codes[i + 1:i + 2] == [5] else codes[i:i + 5]
                i += len(self.other) - 1
            else:
                self.other = [c]
            i += 1

    def attribute(self):
        """The console attribute this pen draws; the terminal's default colours are 7."""
        fg = 7 if self.fg is None else self.fg
        bg = 0 if self.bg is None else self.bg
        attr = fg | bg << 4
        if self.bold:
            attr |= 0x10000  # no console attribute is drawn bold: make it show as a mismatch
        if self.other:
            attr |= 0x20000
        if self.underline:
            attr |= 0x8000
        if self.reverse:
            attr |= 0x4000
        return attr


def parse_capture(lines, width, height, cursor):
    screen = Screen(width, height, cursor)
    pen = Pen()
    for y, line in enumerate(lines[:height]):
        pen.reset()  # tmux starts every captured line afresh
        x, pos = 0, 0
        for m in SGR.finditer(line):
            for ch in line[pos:m.start()]:
                if x < width:
                    screen.text[y][x], screen.attrs[y][x] = ch, pen.attribute()
                x += 1
            pen.apply(m.group(1))
            pos = m.end()
        for ch in line[pos:]:
            if x < width:
                screen.text[y][x], screen.attrs[y][x] = ch, pen.attribute()
            x += 1
    return screen


TMUX_KEYS = {"Esc": "Escape", "Enter": "Enter", "Backspace": "BSpace", "Tab": "Tab",
             "Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right", "Home": "Home",
             "End": "End", "PageUp": "PPage", "PageDown": "NPage", "Insert": "IC",
             "Delete": "DC"}
TMUX_KEYS.update({"F%d" % n: "F%d" % n for n in range(1, 13)})

# What the terminal must be like once the program has handed it back.
HANDED_BACK = {"cursor_flag": "1", "wrap_flag": "1", "alternate_on": "0", "keypad_flag": "0",
               "keypad_cursor_flag": "0", "mouse_any_flag": "0", "insert_flag": "0",
               "origin_flag": "0"}


class Tmux:
    def __init__(self, width, height):
        self.socket = "conio-e2e-%d" % os.getpid()
        self.width, self.height = width, height

    def __call__(self, *args, timeout=10.0):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True,
                              text=True, timeout=timeout, check=True).stdout

    def start(self, command):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", str(self.width), "-y", str(self.height), command], env=env,
                       check=True, timeout=10)

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def display(self, fmt):
        return self("display-message", "-p", "-t", "0", fmt).rstrip("\n")

    def screen(self):
        lines = self("capture-pane", "-p", "-e", "-t", "0").split("\n")
        cx, cy = map(int, self.display("#{cursor_x} #{cursor_y}").split())
        return parse_capture(lines, self.width, self.height, (cx, cy))

    def plain(self):
        return self("capture-pane", "-p", "-t", "0")

    def wait_for_text(self, text):
        """Until the pane shows text and has stopped changing."""
        deadline = time.monotonic() + STEP_TIMEOUT
        last, since = None, 0.0
        while time.monotonic() < deadline:
            shown = self("capture-pane", "-p", "-e", "-t", "0") + self.display("#{cursor_x},#{cursor_y}")
            if text in shown:
                if shown != last:
                    last, since = shown, time.monotonic()
                elif time.monotonic() - since >= SETTLE:
                    return True
            time.sleep(0.02)
        return False

    def wait_signal(self, name, timeout):
        try:
            self("wait-for", name, timeout=timeout)
            return True
        except subprocess.TimeoutExpired:
            return False


def run_native(program, width, height, work):
    """Runs the session; returns the screens, the exit status and the hand-back findings."""
    tmux = Tmux(width, height)
    files = {n: os.path.join(work, n) for n in ("before", "after", "status")}
    sig = tmux.socket
    q = shlex.quote
    # The shell notes the terminal's modes around the program, then waits so the pane stays;
    # once the screen has been read, it writes one letter where the cursor was left.
    command = ("stty -a > {before}; {prog}; echo $? > {status}; stty -a > {after}; "
               "tmux -L {s} wait-for -S {s}-ended; tmux -L {s} wait-for {s}-read; "
               "printf Z; tmux -L {s} wait-for -S {s}-marked; sleep 30").format(
        before=q(files["before"]), after=q(files["after"]), status=q(files["status"]),
        prog=q(program), s=sig)
    screens, failures, handback = {}, [], {}
    tmux.start(command)
    try:
        for verb, arg in read_session():
            if verb == "type":
                tmux("send-keys", "-t", "0", "-l", "--", arg)
            elif verb == "key":
                tmux("send-keys", "-t", "0", TMUX_KEYS[arg])
            elif verb == "pause":
                time.sleep(int(arg) / 1000)
            elif verb == "wait":
                if not tmux.wait_for_text(arg):
                    failures.append('the screen never showed "%s":\n%s' % (arg, tmux.plain()))
                    return screens, None, handback, failures
            elif verb == "snap":
                screens[arg] = tmux.screen()
        if not tmux.wait_signal(sig + "-ended", STEP_TIMEOUT):
            failures.append("conio-test did not end:\n" + tmux.plain())
            return screens, None, handback, failures
        time.sleep(SETTLE)
        screens["final"] = tmux.screen()
        for flag in HANDED_BACK:
            handback[flag] = tmux.display("#{%s}" % flag)
        tmux("wait-for", "-S", sig + "-read")
        tmux.wait_signal(sig + "-marked", STEP_TIMEOUT)
        handback["mark"] = tmux.screen()
        with open(files["status"]) as f:
            status = int(f.read())
        with open(files["before"]) as f, open(files["after"]) as g:
            handback["stty"] = (f.read(), g.read())
        return screens, status, handback, failures
    finally:
        tmux.kill()


def run_wine(runner, feeder, program, work):
    dump = os.path.join(work, "dump.txt")
    proc = subprocess.Popen([runner, feeder, SESSION, dump, program], cwd=work)
    try:
        proc.wait(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        # The runner's tmux server is named after the runner's process.
        subprocess.run(["tmux", "-L", "conio-wine-%d" % proc.pid, "kill-server"],
                       capture_output=True)
        proc.kill()
        proc.wait()
        return {}, None, ["the Wine run did not end within %d s" % RUN_TIMEOUT]
    if not os.path.exists(dump):
        return {}, None, ["the key feeder wrote no screens (runner status %d)" % proc.returncode]
    screens, status, error = read_dump(dump)
    failures = ["key feeder: " + error] if error else []
    return screens, status, failures


# ---------------------------------------------------------------------------------------------
# What the session must show


class Geometry:
    """Where conio-test's windows are on a console of this size."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        full = (1, 1, width, height)
        # window() refuses a window that does not fit; the previous one stays.
        self.outer = (1, 8, 80, height - 3) if width >= 80 else full
        self.inner = (2, 9, 79, height - 4) if width >= 79 else self.outer
        left, top, right, bottom = self.inner
        self.win_width, self.win_height = right - left + 1, bottom - top + 1

    def inside(self, rect, x, y):
        """Whether 0-based screen cell (x, y) lies in a 1-based rectangle."""
        left, top, right, bottom = rect
        return left - 1 <= x <= right - 1 and top - 1 <= y <= bottom - 1

    def window_rows(self, screen):
        """The inner window's rows, as text and attributes, top to bottom."""
        left, top, right, _ = self.inner
        return [(screen.row(y, left - 1, right), screen.attrs[y][left - 1:right])
                for y in range(top - 1, top - 1 + self.win_height)]


REPORT_ATTR = 0x17  # lowvideo() of bright white on blue
CLREOL_ATTR = 0x6F
INSLINE_ATTR = 0x3F
TYPED = "The quick brown fox jumps over the lazy dog."
NUMBERS = "12 34 56 78"
LINE = "This is cprintf()"
LINES_TYPED = 6  # 'a', Shift and B, and the arrow's two codes


class Checks:
    def __init__(self, geometry, screens):
        self.g, self.screens, self.failures = geometry, screens, []
        self.typed_span = None  # (row, cells) of the You typed line on the screen

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok

    def screen(self, name):
        s = self.screens.get(name)
        self.expect(s is not None, "no screen '%s'" % name)
        return s

    def report(self):
        s = self.screen("report")
        if not s:
            return
        g = self.g
        left, top, right, bottom = g.inner
        values = [("curx", 18), ("cury", 2), ("winleft", left), ("wintop", top),
                  ("winright", right), ("winbottom", bottom), ("attribute", 23),
                  ("normattr", 7), ("currmode", 3), ("screenheight", g.height),
                  ("screenwidth", g.width), ("wherex()", 1),
                  ("wherey()", min(4 + 12, g.win_height))]
        # Thirteen lines from window row 4, each ending in a line feed: a short window scrolls.
        scrolled = max(0, 4 + 13 - g.win_height)
        rows = g.window_rows(s)
        for i, (name, value) in enumerate(values):
            line = "  %-12s= %3u" % (name, value)
            found = [r for r, (text, _) in enumerate(rows) if text.startswith("  %-12s=" % name)]
            if i < scrolled - 3:
                self.expect(not found, "report line %s should have scrolled away" % name)
                continue
            if not self.expect(found, "report line %s missing:\n%s" % (name, s.render())):
                continue
            text, attrs = rows[found[0]]
            self.expect(text.rstrip() == line, "report: %r, expected %r" % (text.rstrip(), line))
            self.expect(set(attrs[:len(line)]) == {REPORT_ATTR},
                        "report line %s not in attribute 0x17: %s" % (name, attrs[:len(line)]))

    def staircase(self):
        """Each cprintf line one row lower and 14 columns right of the one before, wrapping."""
        s = self.screen("cprintf")
        if not s:
            return
        g = self.g
        stream = "".join(text for text, _ in g.window_rows(s))
        attrs = [a for _, row in g.window_rows(s) for a in row]
        found = [m.start() for m in re.finditer(re.escape(LINE), stream)]
        if not self.expect(found, "no cprintf line:\n" + s.render()):
            return
        step = g.win_width + 14  # a row down and 14 columns right, as one stream
        last = found[-1]
        expected = [last - k * step for k in range(LINES_TYPED) if last - k * step >= 0][::-1]
        self.expect(found == expected, "cprintf lines at %s, expected %s:\n%s"
                    % (found, expected, s.render()))
        # The first line starts where the report left the cursor, at the left edge.
        self.expect((last - (LINES_TYPED - 1) * step) % g.win_width == 0,
                    "the first cprintf line did not start at the left edge")
        self.expect(all(attrs[p + i] == REPORT_ATTR for p in found for i in range(len(LINE))),
                    "cprintf lines not in attribute 0x17")
        # After the last one: "\n\b\b\b" ends a row further down; "\r\n\n" two rows below it.
        prompt = ((last + step) // g.win_width + 2) * g.win_width
        self.expect(stream.startswith("Testing putch(). ", prompt),
                    "the putch prompt is not two rows below the last cprintf line:\n"
                    + s.render())

    def echoes(self):
        """putch: "ok", Enter to the left edge, Shift+W as 224, 16 and 'W', Enter, Backspace up
        a row, 'u'."""
        s = self.screen("putch")
        if not s:
            return
        rows = [text for text, _ in self.g.window_rows(s)]
        echoed = "\u03b1\u25baWting putch(). ok"
        at = [r for r, text in enumerate(rows) if text.startswith(echoed)]
        if self.expect(at, "no putch row %r:\n%s" % (echoed, s.render())):
            r = at[0]
            self.expect(rows[r].rstrip() == echoed, "putch row: %r" % rows[r].rstrip())
            self.expect(r > 0 and rows[r - 1].rstrip() == "u",
                        "Backspace at the left edge did not climb to the row above:\n"
                        + s.render())

    def typed_and_scanned(self):
        s = dots = self.screen("dots")
        if not s:
            return
        g = self.g
        rows = g.window_rows(s)
        texts = [t for t, _ in rows]
        prompt = "Testing cscanf(). Enter 4 numbers (a b c d): "
        result = "cscanf() = 4, a = 12, b = 34, c = 56, d = 78"
        at = [r for r, t in enumerate(texts) if t.startswith(prompt)]
        if not self.expect(at, "no cscanf prompt:\n" + s.render()):
            return
        r = at[0]
        self.expect(r + 1 < len(texts) and texts[r + 1].rstrip() == result,
                    "no cscanf result line %r below the prompt:\n%s" % (result, s.render()))
        self.expect(set(rows[r + 1][1][:len(result)]) == {REPORT_ATTR},
                    "cscanf result not in attribute 0x17")
        self.expect(r > 0 and texts[r - 1].rstrip() == "Testing cgets(). " + TYPED,
                    "cgets did not echo %r on the row above the cscanf prompt:\n%s"
                    % (TYPED, s.render()))
        # " You typed: ..." goes through standard output from the console's cursor, after the
        # echo: one row down from the cgets row and from the screen's left edge. The cscanf
        # prompt goes on from the library's cursor, where cgets left it, and its line feed
        # reaches the same row: there the prompt and the echoed numbers cover the first part
        # of the printed line. Only where the cgets row was the window's bottom row does the
        # printed line land below the window and stay whole, as the window scrolls for the
        # prompt.
        you_typed = " You typed:      `%s'" % TYPED
        below = g.inner[1] - 1 + g.win_height
        if below < g.height and dots.row(below).startswith(" You typed:"):
            y, start, shown = below, 0, you_typed
        else:
            y = g.inner[1] - 1 + r
            start = g.inner[0] - 1 + len(prompt) + len(NUMBERS)
            shown = you_typed[:g.inner[0] - 1] + prompt + NUMBERS + you_typed[start:]
        self.expect(s.row(y).startswith(shown),
                    "the You typed line: %r, expected %r" % (s.row(y).rstrip(), shown))
        if start < len(you_typed):
            self.expect(set(s.attrs[y][start:len(you_typed)]) == {7},
                        "the You typed text not in the console's attribute 7: %s"
                        % s.attrs[y][start:len(you_typed)])
        self.typed_span = (y, len(you_typed))
        self.expect(s.row(y).startswith(shown),
                    "the You typed line: %r, expected %r" % (s.row(y).rstrip(), shown))
        start = 0 if shown is you_typed else g.inner[0] - 1 + cover
        if start < len(you_typed):
            self.expect(set(s.attrs[y][start:len(you_typed)]) == {7},
                        "the You typed text not in the console's attribute 7: %s"
                        % s.attrs[y][start:len(you_typed)])

    def dots_and_lines(self):
        """The row of dots, cleared from its start; then one row inserted at window row 6."""
        dots, final = self.screen("dots"), self.screen("final")
        if not dots or not final:
            return
        g = self.g
        before = g.window_rows(dots)
        after = g.window_rows(final)
        label = "Testing clreol(). "
        at = [r for r, (t, _) in enumerate(before) if t.startswith(label)]
        if not self.expect(at, "no clreol row:\n" + dots.render()):
            return
        r = at[0]
        text, attrs = before[r]
        row_of_dots = label + "." * 53
        self.expect(text.rstrip() == row_of_dots, "clreol row: %r" % text.rstrip())
        self.expect(set(attrs[len(label):len(row_of_dots)]) == {CLREOL_ATTR},
                    "the dots not in attribute 0x6F")
        # The final window: rows 1 to 5 as they were, row 6 inserted blank in bright white on
        # cyan, the rows below moved down one, the bottom row lost.
        self.expect(after[:5] == before[:5], "window rows 1-5 changed at the end")
        self.expect(after[5] == (" " * g.win_width, [INSLINE_ATTR] * g.win_width),
                    "window row 6 is not one inserted blank row in 0x3F: %r %s" % after[5])
        moved = before[5:-1]
        for i, row in enumerate(moved):
            if i + 5 == r:
                # clreol cleared from where the dots began, then the last test's prompt.
                cleared = label + "Testing delline + insline. "
                expected = (cleared.ljust(g.win_width),
                            attrs[:len(label)] + [CLREOL_ATTR] * (g.win_width - len(label)))
                self.expect(after[i + 6] == expected, "the cleared clreol row: %r %s"
                            % after[i + 6])
            else:
                self.expect(after[i + 6] == row, "window row %d did not move down one to row %d"
                            % (i + 6, i + 7))

    def frame(self):
        """Outside the inner window: the grey frame and the console's blank cells, untouched
        except by the You typed line."""
        s = self.screen("final")
        if not s:
            return
        g = self.g
        bad = []
        for y in range(g.height):
            for x in range(g.width):
                if g.inside(g.inner, x, y):
                    continue
                expected = 0x70 if g.inside(g.outer, x, y) else 7
                if self.typed_span and y == self.typed_span[0] and x < self.typed_span[1]:
                    continue  # printed through standard output, in the console's attribute
                if s.text[y][x] != " " or s.attrs[y][x] != expected:
                    bad.append((x, y, s.text[y][x], hex(s.attrs[y][x])))
        self.expect(not bad, "frame cells wrong (x, y, char, attribute): %s" % bad[:10])

    def cursor(self):
        s = self.screen("final")
        if s:
            self.expect(s.cursor == (0, self.g.height - 3), "final cursor at %s, expected %s"
                        % (s.cursor, (0, self.g.height - 3)))

    def golden(self, path):
        s = self.screen("final")
        if not s:
            return
        expected = read_golden(path)
        diffs = []
        for y in range(s.height):
            if (s.row(y), s.attrs[y]) != (expected.row(y), expected.attrs[y]):
                diffs.append("row %2d: |%s|\n   was: |%s|\n   attributes %s\n   were       %s"
                             % (y, s.row(y), expected.row(y), attr_line(s.attrs[y]),
                                attr_line(expected.attrs[y])))
        self.expect(not diffs, "the final screen differs from %s:\n%s"
                    % (os.path.basename(path), "\n".join(diffs)))
        self.expect(s.cursor == expected.cursor, "final cursor %s, %s has %s"
                    % (s.cursor, os.path.basename(path), expected.cursor))

    def all(self, golden):
        self.report()
        self.staircase()
        self.echoes()
        self.typed_and_scanned()
        self.dots_and_lines()
        self.frame()  # after typed_and_scanned, which finds the You typed line
        self.cursor()
        if golden:
            self.golden(golden)
        return self.failures


# ---------------------------------------------------------------------------------------------
# The final screen both sides must show, kept as text


def attr_line(attrs):
    return " ".join("%02X" % a for a in attrs)


def read_golden(path):
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    fields = lines[0].split()
    width, height, cx, cy = map(int, fields[1:5])
    legend = {}
    for line in lines[1:]:
        if line.startswith("legend "):
            _, letter, value = line.split()
            legend[letter] = int(value, 16)
    rows = [l for l in lines if l.startswith("|")]
    screen = Screen(width, height, (cx, cy))
    for y, line in enumerate(rows):
        text, attrs = line[1:1 + width], line[2 + width:2 + 2 * width]
        screen.text[y] = list(text)
        screen.attrs[y] = [legend[a] for a in attrs]
    return screen


def write_golden(screen, path):
    letters = {}
    names = iter("abcdefghijklmnopqrstuvwxyz")
    for row in screen.attrs:
        for a in row:
            if a not in letters:
                letters[a] = next(names)
    with open(path, "w", encoding="utf-8") as f:
        f.write("# conio-test's final screen after session.txt: the characters, then a letter a\n"
                "# cell for its attribute (legend: letter, attribute in hex).\n")
        f.write("screen %d %d %d %d\n" % ((screen.width, screen.height) + screen.cursor))
        for a, letter in sorted(letters.items(), key=lambda kv: kv[1]):
            f.write("legend %s %02X\n" % (letter, a))
        for y in range(screen.height):
            f.write("|%s|%s|\n" % (screen.row(y), "".join(letters[a] for a in screen.attrs[y])))


# ---------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="side", required=True)
    native = sub.add_parser("native")
    native.add_argument("program")
    native.add_argument("size")
    wine = sub.add_parser("wine")
    wine.add_argument("runner")
    wine.add_argument("feeder")
    wine.add_argument("program")
    for p in (native, wine):
        p.add_argument("--golden", help="the final screen both sides must show")
        p.add_argument("--write-golden", help="write the final screen here (check it by eye)")
    args = parser.parse_args()

    if not shutil.which("tmux"):
        print("tmux is missing: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="conio-e2e-")
    failures = []
    if args.side == "native":
        width, height = map(int, args.size.split("x"))
        screens, status, handback, failures = run_native(os.path.abspath(args.program), width,
                                                         height, work)
        if status is not None:
            before, after = handback["stty"]
            failures += [] if before == after else [
                "terminal modes not handed back:\nbefore: %s\nafter:  %s" % (before, after)]
            for flag, value in HANDED_BACK.items():
                if handback[flag] != value:
                    failures.append("after exit tmux has %s=%s, expected %s"
                                    % (flag, handback[flag], value))
            # A letter printed after exit: where the console cursor was, in default colours.
            mark = handback["mark"]
            x, y = 0, height - 3
            if mark.text[y][x] != "Z" or mark.attrs[y][x] != 7:
                failures.append("a letter printed after exit shows %r in %s at (0, %d)"
                                % (mark.text[y][x], hex(mark.attrs[y][x]), y))
    else:
        width, height = 80, 25
        screens, status, failures = run_wine(os.path.abspath(args.runner),
                                             os.path.abspath(args.feeder),
                                             os.path.abspath(args.program), work)
    if status is not None and status != 0:
        failures.append("conio-test exited with status %d" % status)
    if status is not None:
        failures += Checks(Geometry(width, height), screens).all(args.golden)
    if args.write_golden and "final" in screens:
        write_golden(screens["final"], args.write_golden)
    for name, s in screens.items():
        with open(os.path.join(work, name + ".screen"), "w", encoding="utf-8") as f:
            f.write(s.render() + "\n")
    if failures:
        print("\n".join("FAILED: " + f for f in failures))
        print("screens kept in " + work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("conio-test session at %dx%d: all checks passed" % (width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
