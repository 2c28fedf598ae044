#!/usr/bin/env python3
"""conio-test end to end: checks the screens of a whole session typed into the program.

    conio_test_session.py native DIR COLSxROWS [--old-text TEXT] [--kept FILE]
    conio_test_session.py wine RUNNER FEEDER PROGRAM [--kept FILE]

native: DIR holds the screens that e2e_conio_test.sh read from a tmux pane of that size while
it typed session.txt (NAME.screen: a line "cursor X Y", then capture-pane -e -N's lines); the
colours are parsed back into console attributes. TEXT is what the pane's shell printed on the
top row before the program started: a terminal keeps it where the program never writes,
while the console the program sees starts blank there. wine: runs the key feeder under Wine
in RUNNER's 80x25 pane; the feeder starts PROGRAM in its console, types the same session as
console key records and writes the screens, read from the console buffer, to a file.

Both then run the same checks on the screens and compare them, text and attributes, with the
kept screens of FILE (the screens both sides must show at that size). --write-kept FILE writes
the screens seen instead (check them by eye before keeping them).

Exits 0 when all checks pass, 1 when one fails.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION = os.path.join(HERE, "session.txt")
RUN_TIMEOUT = 60.0  # seconds for a whole Wine run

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

    def render(self):
        """The text, then the attributes, a row each."""
        return "\n".join("%2d |%s| %s" % (y, self.row(y), attr_line(self.attrs[y]))
                         for y in range(self.height))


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
    for y, line in enumerate(lines[:height]):  # tmux carries the colours on across lines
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


def read_capture(path, width, height):
    """A screen captured from tmux: a line "cursor X Y", then capture-pane -e -N's lines."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    _, cx, cy = lines[0].split()
    return parse_capture(lines[1:], width, height, (int(cx), int(cy)))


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
    if status is None and not error:
        # The feeder ended before conio-test did (it crashed, or was killed).
        failures.append("the key feeder wrote no exit status (runner status %d)" % proc.returncode)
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
CLREOL_ATTR = 0x6F  # textattr(239) as the library stores it
INSLINE_ATTR = 0x3F
TYPED = "The quick brown fox jumps over the lazy dog."
YOU_TYPED = " You typed:      `%s'" % TYPED
NUMBERS = "12 34 56 78"
CSCANF_PROMPT = "Testing cscanf(). Enter 4 numbers (a b c d): "
CSCANF_RESULT = "cscanf() = 4, a = 12, b = 34, c = 56, d = 78"
CGETS_ROW = "Testing cgets(). "
CLREOL_LABEL = "Testing clreol(). "
DOTS = "." * 53
LINE = "This is cprintf()"
LINES_TYPED = 6  # 'a', Shift and B, and the arrow's two codes


class Checks:
    def __init__(self, geometry, screens):
        self.g, self.screens, self.failures = geometry, screens, []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok

    def screen(self, name):
        s = self.screens.get(name)
        self.expect(s is not None, "no screen '%s'" % name)
        return s

    def window_row_with(self, s, start):
        """The first inner-window row (0-based) whose text starts so, or None."""
        rows = [r for r, (text, _) in enumerate(self.g.window_rows(s)) if text.startswith(start)]
        return rows[0] if rows else None

    def report(self):
        """The thirteen lines from window row 4 in 0x17, scrolled where the window is short;
        the cursor after them."""
        s = self.screen("report")
        if not s:
            return
        g = self.g
        left, top, right, bottom = g.inner
        wherey = min(4 + 12, g.win_height)
        values = [("curx", 18), ("cury", 2), ("winleft", left), ("wintop", top),
                  ("winright", right), ("winbottom", bottom), ("attribute", 23),
                  ("normattr", 7), ("currmode", 3), ("screenheight", g.height),
                  ("screenwidth", g.width), ("wherex()", 1), ("wherey()", wherey)]
        # Thirteen lines from window row 4, each ending in a line feed: a short window scrolls.
        scrolled = max(0, 4 + 13 - g.win_height)
        rows = g.window_rows(s)
        for i, (name, value) in enumerate(values):
            line = "  %-12s= %3u" % (name, value)
            r = self.window_row_with(s, "  %-12s=" % name)
            if 3 + i < scrolled:
                self.expect(r is None, "report line %s should have scrolled away" % name)
                continue
            if not self.expect(r == 3 + i - scrolled, "report line %s not at window row %d:\n%s"
                               % (name, 4 + i - scrolled, s.render())):
                continue
            text, attrs = rows[r]
            self.expect(text.rstrip() == line, "report: %r, expected %r" % (text.rstrip(), line))
            self.expect(set(attrs[:len(line)]) == {REPORT_ATTR},
                        "report line %s not in attribute 0x17: %s" % (name, attrs[:len(line)]))
        prompt = self.window_row_with(s, "  Press any key..")
        self.expect(prompt == (1 - scrolled if scrolled < 2 else None),
                    "Press any key.. at window row %s" % prompt)
        self.expect(s.cursor == (left - 1, top - 1 + min(4 + 13, g.win_height) - 1),
                    "cursor after the report at %s" % (s.cursor,))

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
        r = self.window_row_with(s, echoed)
        if self.expect(r is not None, "no putch row %r:\n%s" % (echoed, s.render())):
            self.expect(rows[r].rstrip() == echoed, "putch row: %r" % rows[r].rstrip())
            self.expect(r > 0 and rows[r - 1].rstrip() == "u",
                        "Backspace at the left edge did not climb to the row above:\n"
                        + s.render())
            self.expect(r + 1 < len(rows) and rows[r + 1].rstrip() == CGETS_ROW.rstrip(),
                        "no cgets prompt below the putch row:\n" + s.render())

    def you_typed_row(self):
        """Where the You typed line went through standard output, from the console's cursor at
        the end of the cgets echo: the screen row below it, and whether the window scrolled
        the line along (only where the window reaches the screen's bottom row)."""
        g = self.g
        s = self.screens.get("putch")
        r = self.window_row_with(s, CGETS_ROW) if s else None
        if r is None:
            return None, False
        y = g.inner[1] - 1 + r
        # Below the screen's bottom row the console scrolls, and the line is on the new row.
        return min(y + 1, g.height - 1), g.inner[3] == g.height and y == g.height - 1

    def typed_and_scanned(self):
        """The cgets echo, the You typed line, the cscanf prompt, echo and result, as the dots
        screen shows them."""
        s = self.screen("dots")
        printed, scrolled_along = self.you_typed_row()
        if not s or printed is None:
            return
        g = self.g
        left, _, _, bottom = g.inner
        rows = g.window_rows(s)
        r = self.window_row_with(s, CGETS_ROW + TYPED)
        if not self.expect(r is not None and rows[r][0].rstrip() == CGETS_ROW + TYPED,
                           "cgets did not echo %r:\n%s" % (TYPED, s.render())):
            return
        prompt_row = r + 1
        if scrolled_along:
            # The console scrolled for the line, then the window (the whole screen) with it.
            self.expect(r + 1 < len(rows) and rows[r + 1][0].rstrip() == YOU_TYPED
                        and set(rows[r + 1][1][:len(YOU_TYPED)]) == {7},
                        "the You typed line is not below the cgets row:\n" + s.render())
            prompt_row = r + 2
        elif printed < bottom:
            # Inside the window: the prompt and the echoed numbers cover its start.
            shown = CSCANF_PROMPT + NUMBERS
            tail = YOU_TYPED[left - 1 + len(shown):]
            text, attrs = rows[prompt_row]
            self.expect(text.rstrip() == shown + tail,
                        "the cscanf row over the You typed line: %r" % text.rstrip())
            self.expect(set(attrs[:len(shown)]) == {REPORT_ATTR}
                        and set(attrs[len(shown):len(shown) + len(tail)]) == {7},
                        "the cscanf row over the You typed line: attributes %s" % attrs)
        # Otherwise it went to the row below the window, where the window's scrolling leaves
        # it (checked with the frame).
        self.expect(prompt_row + 1 < len(rows)
                    and rows[prompt_row][0].startswith(CSCANF_PROMPT + NUMBERS)
                    and set(rows[prompt_row][1][:len(CSCANF_PROMPT + NUMBERS)]) == {REPORT_ATTR},
                    "no cscanf prompt with the numbers echoed at window row %d:\n%s"
                    % (prompt_row + 1, s.render()))
        result = rows[prompt_row + 1] if prompt_row + 1 < len(rows) else ("", [])
        self.expect(result[0].rstrip() == CSCANF_RESULT
                    and set(result[1][:len(CSCANF_RESULT)]) == {REPORT_ATTR},
                    "no cscanf result line %r in 0x17 below the prompt:\n%s"
                    % (CSCANF_RESULT, s.render()))

    def dots_and_lines(self):
        """The row of dots, cleared from its start; then one row inserted at window row 6."""
        dots, final = self.screen("dots"), self.screen("final")
        if not dots or not final:
            return
        g = self.g
        before = g.window_rows(dots)
        after = g.window_rows(final)
        r = self.window_row_with(dots, CLREOL_LABEL)
        if not self.expect(r is not None, "no clreol row:\n" + dots.render()):
            return
        text, attrs = before[r]
        self.expect(text.rstrip() == CLREOL_LABEL + DOTS, "clreol row: %r" % text.rstrip())
        self.expect(set(attrs[len(CLREOL_LABEL):len(CLREOL_LABEL + DOTS)]) == {CLREOL_ATTR},
                    "the dots not in attribute 0x6F")
        # The final window: rows 1 to 5 as they were, row 6 inserted blank in bright white on
        # cyan, the rows below moved down one, the bottom row lost.
        self.expect(after[:5] == before[:5], "window rows 1-5 changed at the end")
        self.expect(after[5] == (" " * g.win_width, [INSLINE_ATTR] * g.win_width),
                    "window row 6 is not one inserted blank row in 0x3F: %r %s" % after[5])
        for i, row in enumerate(before[5:-1]):
            if i + 5 == r:
                # clreol cleared from where the dots began, then the last test's prompt.
                cleared = CLREOL_LABEL + "Testing delline + insline. "
                expected = (cleared.ljust(g.win_width),
                            attrs[:len(CLREOL_LABEL)]
                            + [CLREOL_ATTR] * (g.win_width - len(CLREOL_LABEL)))
                self.expect(after[i + 6] == expected, "the cleared clreol row: %r %s"
                            % after[i + 6])
            else:
                self.expect(after[i + 6] == row, "window row %d did not move down one to row %d"
                            % (i + 6, i + 7))
        if r == len(before) - 1:
            self.expect(self.window_row_with(final, CLREOL_LABEL) is None,
                        "the clreol row on the window's bottom row was not pushed out")

    def frame(self, name):
        """Outside the inner window: the grey frame of the outer one and the console's blank
        cells, untouched except by the You typed line; inside it, blue behind everything
        written before the last tests."""
        s = self.screen(name)
        if not s:
            return
        g = self.g
        printed, _ = self.you_typed_row() if name == "final" else (None, False)
        bad = []
        for y in range(g.height):
            for x in range(g.width):
                if g.inside(g.inner, x, y):
                    if name == "report" and s.attrs[y][x] & 0xF0 != 0x10:
                        bad.append((x, y, s.text[y][x], hex(s.attrs[y][x])))
                    continue
                expected = (" ", 0x70 if g.inside(g.outer, x, y) else 7)
                if y == printed and x < len(YOU_TYPED):
                    expected = (YOU_TYPED[x], 7)  # through standard output
                if (s.text[y][x], s.attrs[y][x]) != expected:
                    bad.append((x, y, s.text[y][x], hex(s.attrs[y][x])))
        self.expect(not bad, "%s screen: cells wrong (x, y, char, attribute): %s\n%s"
                    % (name, bad[:10], s.render()))

    def cursor(self):
        s = self.screen("final")
        if s:
            self.expect(s.cursor == (0, self.g.height - 3), "final cursor at %s, expected %s"
                        % (s.cursor, (0, self.g.height - 3)))

    def mark(self):
        """A letter printed after the program ended: where it left the cursor, in the
        terminal's default colours."""
        s = self.screen("mark")
        if s:
            x, y = 0, self.g.height - 3
            self.expect((s.text[y][x], s.attrs[y][x]) == ("Z", 7),
                        "a letter printed after exit shows %r in %s at (0, %d)"
                        % (s.text[y][x], hex(s.attrs[y][x]), y))

    def kept(self, path):
        """Every kept screen, text, attributes and cursor."""
        for name, expected in read_kept(path).items():
            s = self.screen(name)
            if not s:
                continue
            diffs = []
            for y in range(s.height):
                if (s.row(y), s.attrs[y]) != (expected.row(y), expected.attrs[y]):
                    diffs.append("row %2d: |%s| %s\n  kept: |%s| %s"
                                 % (y, s.row(y), attr_line(s.attrs[y]), expected.row(y),
                                    attr_line(expected.attrs[y])))
            if s.cursor != expected.cursor:
                diffs.append("cursor %s, kept %s" % (s.cursor, expected.cursor))
            self.expect(not diffs, "the %s screen differs from the kept one in %s:\n%s"
                        % (name, os.path.basename(path), "\n".join(diffs)))

    def all(self, kept):
        self.report()
        self.staircase()
        self.echoes()
        self.typed_and_scanned()
        self.dots_and_lines()
        self.frame("report")
        self.frame("final")
        self.cursor()
        if "mark" in self.screens:
            self.mark()
        if kept:
            self.kept(kept)
        return self.failures


def take_old_text(screens, geometry, text):
    """Checks that the terminal kept the shell's text on the top row where the program left
    it alone, and blanks it there as the console has it; failures."""
    if geometry.inside(geometry.outer, 0, 0):
        return []  # painted over: the frame check sees that it is gone
    failures = []
    for name, s in screens.items():
        row = (s.row(0), s.attrs[0])
        if row != (text.ljust(s.width), [7] * s.width):
            failures.append("%s screen: the top row is %r, not the shell's text" % (name, row[0]))
        s.text[0] = [" "] * s.width
    return failures


# ---------------------------------------------------------------------------------------------
# Kept screens: a legend of attributes, then per screen its characters and a letter a cell for
# its attribute.


def attr_line(attrs):
    return "".join("%02X " % a if a < 0x100 else "%X " % a for a in attrs)


def read_kept(path):
    legend, screens, current = {}, {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line:
                continue
            if line.startswith("legend "):
                _, letter, value = line.split()
                legend[letter] = int(value, 16)
            elif line.startswith("screen "):
                _, name, w, h, cx, cy = line.split()
                current = screens[name] = Screen(int(w), int(h), (int(cx), int(cy)))
                y = 0
            else:
                text, attrs = line[1:1 + current.width], line[2 + current.width:-1]
                current.text[y] = list(text)
                current.attrs[y] = [legend[a] for a in attrs]
                y += 1
    return screens


def write_kept(screens, path):
    letters = {}
    for s in screens.values():
        for row in s.attrs:
            for a in row:
                letters.setdefault(a, "abcdefghijklmnopqrstuvwxyz"[len(letters)])
    with open(path, "w", encoding="utf-8") as f:
        f.write("# conio-test's screens during session.txt, the same on every platform: per\n"
                "# screen its characters, then a letter a cell for its attribute (legend:\n"
                "# letter, attribute in hex).\n")
        for a, letter in sorted(letters.items(), key=lambda kv: kv[1]):
            f.write("legend %s %02X\n" % (letter, a))
        for name, s in screens.items():
            f.write("screen %s %d %d %d %d\n" % ((name, s.width, s.height) + s.cursor))
            for y in range(s.height):
                f.write("|%s|%s|\n" % (s.row(y), "".join(letters[a] for a in s.attrs[y])))


# ---------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="side", required=True)
    native = sub.add_parser("native")
    native.add_argument("dir")
    native.add_argument("size")
    native.add_argument("--old-text", default="")
    wine = sub.add_parser("wine")
    wine.add_argument("runner")
    wine.add_argument("feeder")
    wine.add_argument("program")
    for p in (native, wine):
        p.add_argument("--kept", help="the screens both sides must show at this size")
        p.add_argument("--write-kept", help="write the screens seen here")
    args = parser.parse_args()

    if args.side == "native":
        width, height = map(int, args.size.split("x"))
        geometry = Geometry(width, height)
        work = args.dir
        screens = {n: read_capture(os.path.join(work, n + ".screen"), width, height)
                   for n in ("report", "cprintf", "putch", "dots", "final", "mark")
                   if os.path.exists(os.path.join(work, n + ".screen"))}
        failures = take_old_text(screens, geometry, args.old_text) if args.old_text else []
        status = 0  # the shell script checked it
    else:
        width, height = 80, 25
        geometry = Geometry(width, height)
        work = tempfile.mkdtemp(prefix="conio-e2e-")
        screens, status, failures = run_wine(os.path.abspath(args.runner),
                                             os.path.abspath(args.feeder),
                                             os.path.abspath(args.program), work)
    if status is not None and status != 0:
        failures.append("conio-test exited with status %d" % status)
    if status is not None:
        failures += Checks(geometry, screens).all(None if args.write_kept else args.kept)
    if args.write_kept:
        write_kept({n: s for n, s in screens.items() if n != "mark"}, args.write_kept)
    for name, s in screens.items():
        with open(os.path.join(work, name + ".seen"), "w", encoding="utf-8") as f:
            f.write(s.render() + "\n")
    if failures:
        print("\n".join("FAILED: " + f for f in failures))
        print("screens kept in " + work)
        return 1
    if args.side == "wine":
        shutil.rmtree(work, ignore_errors=True)
    print("conio-test session at %dx%d: all checks passed" % (width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
