#!/usr/bin/env python3
"""Renders the manual pages of man/man3 to the HTML reference in docs/reference with mandoc:
a page for each manual page, the names of other pages linked, and an index.

    python3 man/make_html.py            writes docs/reference
    python3 man/make_html.py --check    compares docs/reference with a fresh rendering

Exits 77 (a skipped test) when mandoc is not installed.
"""
import argparse
import html
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
import pages  # noqa: E402

OUT_DIR = pathlib.Path(__file__).resolve().parent.parent / "docs" / "reference"
STYLE = "conio.css"

CSS = """\
body { max-width: 52em; margin: 1em auto; padding: 0 1em; font-family: sans-serif;
       line-height: 1.4; color: #222; }
h1.Sh { font-size: 1.15em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
h2.Ss { font-size: 1em; margin-top: 1.2em; }
pre { background: #f4f4f4; padding: 0.5em 0.8em; overflow-x: auto; }
table.head, table.foot { width: 100%; color: #666; font-size: 0.9em; }
td.head-vol { text-align: center; }
td.head-rtitle, td.foot-os { text-align: right; }
table.tbl { border-collapse: collapse; margin: 0.6em 0; }
table.tbl td { padding: 0.15em 0.8em 0.15em 0; vertical-align: top; }
dl.Bl-tag dt { font-weight: normal; margin-top: 0.4em; }
a.permalink { color: inherit; text-decoration: none; }
nav.index a { font-weight: bold; }
"""


def page_of_name():
    """Every documented name and the stem of its page."""
    result = {}
    for page in pages.pages():
        for name in pages.names(page):
            result.setdefault(name, page.stem)
    return result


def link_references(text, targets):
    """Turns "<b>name</b>(3)" into a link to the page documenting name."""
    def link(m):
        stem = targets.get(html.unescape(m.group(1)))
        if stem is None:
            return m.group(0)
        return f'<a class="Xr" href="{stem}.3.html">{m.group(0)}</a>'
    return re.sub(r"<b>([A-Za-z_][A-Za-z0-9_]*)</b>\(3\)", link, text)


def tidy_examples(text):
    """mandoc breaks the line before every indented line of an example, which a <pre> shows
    as an empty line."""
    return re.sub(r"<pre>.*?</pre>", lambda m: m.group(0).replace("\n<br/>\n", "\n"), text,
                  flags=re.S)


def render(out_dir):
    mandoc = shutil.which("mandoc")
    if not mandoc:
        print("mandoc is not installed (Debian: apt-get install mandoc): "
              "the HTML reference was not rendered")
        sys.exit(77)
    targets = page_of_name()
    out_dir.mkdir(parents=True, exist_ok=True)
    (out_dir / STYLE).write_text(CSS)
    rows = []
    for page in pages.pages():
        result = subprocess.run([mandoc, "-Thtml", "-Wstop,warning", f"-Ostyle={STYLE}", str(page)],
                                capture_output=True, text=True)
        if result.returncode != 0 or result.stderr:
            sys.exit(f"mandoc failed on {page.name}:\n{result.stderr}")
        (out_dir / f"{page.stem}.3.html").write_text(
            link_references(tidy_examples(result.stdout), targets))
        others = [html.escape(n) for n in pages.names(page) if n != page.stem]
        also = f'<br/><small>{", ".join(others)}</small>' if others else ""
        row = (f'<tr><td><a href="{page.stem}.3.html">{html.escape(page.stem)}(3)</a></td>'
               f"<td>{html.escape(pages.summary(page))}{also}</td></tr>")
        # The overview first.
        rows.insert(0, row) if page.stem == "conio" else rows.append(row)
    (out_dir / "index.html").write_text(f"""<!DOCTYPE html>
<html>
<head>
  <meta charset="utf-8"/>
  <meta name="viewport" content="width=device-width, initial-scale=1.0"/>
  <link rel="stylesheet" href="{STYLE}" type="text/css" media="all"/>
  <title>conio reference</title>
</head>
<body>
<h1>conio reference</h1>
<p>The manual pages of the library, section 3. Start with
<a href="conio.3.html">conio(3)</a>: every function, the colours, the key codes of the three
conventions with their tables, the trace, the standard streams and the platforms. The same pages are installed by
<code>cmake --install</code> under <code>share/man/man3</code>.</p>
<table class="tbl">
<tr><td><b>Page</b></td><td><b>What it covers</b> (and the other names it documents)</td></tr>
{chr(10).join(rows)}
</table>
</body>
</html>
""")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true",
                        help="compare docs/reference with a fresh rendering")
    args = parser.parse_args()
    if not args.check:
        render(OUT_DIR)
        return
    with tempfile.TemporaryDirectory() as tmp:
        fresh = pathlib.Path(tmp)
        render(fresh)
        wanted = sorted(p.name for p in fresh.iterdir())
        kept = sorted(p.name for p in OUT_DIR.iterdir()) if OUT_DIR.is_dir() else []
        stale = [n for n in wanted if n not in kept or
                 (fresh / n).read_bytes() != (OUT_DIR / n).read_bytes()]
        extra = [n for n in kept if n not in wanted]
        if stale or extra:
            sys.exit("docs/reference is not the rendering of man/man3 "
                     f"(differs: {', '.join(stale) or '-'}; not a page: {', '.join(extra) or '-'}); "
                     "run python3 man/make_html.py")
    print(f"docs/reference matches man/man3 ({len(wanted)} files)")


if __name__ == "__main__":
    main()
