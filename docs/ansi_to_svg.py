#!/usr/bin/env python3
"""Turns a terminal screen captured with `tmux capture-pane -p -e -N` into an SVG picture in
the classic console palette, for the README. Reads the capture on standard input, writes the
SVG on standard output.

    python3 docs/ansi_to_svg.py --cols 80 --rows 25 < screen.ansi > docs/conio-test.svg
"""
import argparse
import html
import re
import sys

# The sixteen console colours in ANSI order (black, red, green, yellow, blue, magenta, cyan,
# white), dark then bright.
PALETTE = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
           "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"]
DEFAULT_FG, DEFAULT_BG = 7, 0
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse(text, cols, rows):
    """Cells as (char, fg, bg); colours carry over from line to line, as tmux writes them."""
    fg, bg = DEFAULT_FG, DEFAULT_BG
    grid = []
    for line in text.split("\n")[:rows]:
        row, pos = [], 0
        for m in SGR.finditer(line):
            row += [(ch, fg, bg) for ch in line[pos:m.start()]]
            pos = m.end()
            for p in (m.group(1) or "0").split(";"):
                n = int(p or 0)
                if n == 0:
                    fg, bg = DEFAULT_FG, DEFAULT_BG
                elif 30 <= n <= 37:
                    fg = n - 30
                elif 90 <= n <= 97:
                    fg = n - 90 + 8
                elif n == 39:
                    fg = DEFAULT_FG
                elif 40 <= n <= 47:
                    bg = n - 40
                elif 100 <= n <= 107:
                    bg = n - 100 + 8
                elif n == 49:
                    bg = DEFAULT_BG
        row += [(ch, fg, bg) for ch in line[pos:]]
        row = row[:cols] + [(" ", DEFAULT_FG, DEFAULT_BG)] * (cols - len(row))
        grid.append(row)
    while len(grid) < rows:
        grid.append([(" ", DEFAULT_FG, DEFAULT_BG)] * cols)
    return grid


def runs(row, key):
    """Consecutive cells that share key(cell), as (start, cells)."""
    start = 0
    for i in range(1, len(row) + 1):
        if i == len(row) or key(row[i]) != key(row[start]):
            yield start, row[start:i]
            start = i


def svg(grid, cols, rows, cw=9, ch=18):
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{cols * cw}" height="{rows * ch}" '
           f'font-family="DejaVu Sans Mono, Consolas, monospace" font-size="15">',
           f'<rect width="100%" height="100%" fill="{PALETTE[DEFAULT_BG]}"/>']
    for y, row in enumerate(grid):
        for x, cells in runs(row, lambda c: c[2]):
            if cells[0][2] != DEFAULT_BG:
                out.append(f'<rect x="{x * cw}" y="{y * ch}" width="{len(cells) * cw}" '
                           f'height="{ch}" fill="{PALETTE[cells[0][2]]}"/>')
        for x, cells in runs(row, lambda c: c[1]):
            text = "".join(c[0] for c in cells)
            if text.strip():
                out.append(f'<text x="{x * cw}" y="{y * ch + ch - 5}" fill="{PALETTE[cells[0][1]]}" '
                           f'xml:space="preserve" textLength="{len(cells) * cw}">'
                           f'{html.escape(text)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cols", type=int, default=80)
    ap.add_argument("--rows", type=int, default=25)
    args = ap.parse_args()
    sys.stdout.write(svg(parse(sys.stdin.read(), args.cols, args.rows), args.cols, args.rows))


if __name__ == "__main__":
    main()
