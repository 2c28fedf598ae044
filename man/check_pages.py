#!/usr/bin/env python3
"""Checks of the manual pages in man/man3.

    check_pages.py render             every page through groff without a warning
    check_pages.py names HEADER...    every public name of the headers documented
    check_pages.py installed PREFIX [PAGE...]
                                      man finds our pages under PREFIX/share/man, but the
                                      pages named, which the build does not install

Exits 77 (a skipped test) when groff or man is not installed.
"""
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import pages  # noqa: E402

SKIPPED = 77

# Names a header uses that are not part of its interface: include guards, the export macro,
# the build's own switch and the helper behind the C gettext macro; and what the compilers and
# platforms define.
NOT_PUBLIC = {"CONIO_API", "CONIO_BUILDING", "CONIO_GETTEXT_PICK"}
PLATFORM = re.compile(r"^(_WIN32|__\w+)$")


def render():
    groff = shutil.which("groff")
    if not groff:
        print("groff is not installed (Debian: apt-get install groff-base): pages not rendered")
        return SKIPPED
    failures = 0
    # The plain run that the page test asks for, and a whole rendering with tables, which
    # alone reports a table wider than the page.
    runs = (["-man", "-Tutf8", "-ww", "-z"], ["-t", "-man", "-Tutf8", "-ww"])
    for page in pages.pages():
        for options in runs:
            result = subprocess.run([groff, *options, str(page)], capture_output=True, text=True,
                                    env={**os.environ, "LC_ALL": "C.UTF-8"})
            if result.returncode != 0 or result.stderr:
                print(f"{page.name}: groff {' '.join(options)}:\n{result.stderr}")
                failures += 1
    print(f"{len(pages.pages())} pages rendered, {failures} with warnings")
    return 1 if failures else 0


def public_names(header_text):
    """(kind, name) for every name the header offers: functions, variables and types, which
    need a page of their own, and constants and configuration macros, which a page must name."""
    text = re.sub(r"/\*.*?\*/|//[^\n]*", " ", header_text, flags=re.S)
    found = set()
    for m in re.finditer(r"\bCONIO_API\b([^;{]*?)\b(\w+)\s*\(", text):
        found.add(("function", m.group(2)))
    for m in re.finditer(r"\bextern\s+CONIO_API\s+[^;(]*?\b(\w+)\s*;", text):
        found.add(("function", m.group(1)))
    for m in re.finditer(r"\btypedef\s+struct\s+(\w+)", text):
        found.add(("function", m.group(1)))
    for m in re.finditer(r"\benum\s*\{([^}]*)\}", text):
        for item in m.group(1).split(","):
            item = item.strip()
            if item:
                found.add(("constant", re.match(r"\w+", item).group(0)))
    for m in re.finditer(r"^\s*#\s*define\s+(\w+)", text, re.M):
        found.add(("constant", m.group(1)))
    for m in re.finditer(r"\bdefined\s*\(?\s*(\w+)|^\s*#\s*ifn?def\s+(\w+)", text, re.M):
        found.add(("constant", m.group(1) or m.group(2)))
    guard = re.search(r"#\s*ifndef\s+(\w+)\s*\n\s*#\s*define\s+\1\b", text)
    return {(kind, name) for kind, name in found
            if name not in NOT_PUBLIC and not PLATFORM.match(name)
            and not (guard and name == guard.group(1))
            and not (kind == "constant" and ("function", name) in found)}


def names(headers):
    documented = set()
    words = set()
    for page in pages.pages():
        documented.update(pages.names(page))
        words.update(re.findall(r"[A-Za-z_]\w*", pages.strip_escapes(page.read_text())))
    missing = []
    checked = 0
    for header in headers:
        with open(header) as f:
            found = public_names(f.read())
        if not found:
            missing.append(f"{header}: no public names found; has the header's form changed?")
        for kind, name in sorted(found):
            checked += 1
            if kind == "function" and name not in documented:
                missing.append(f"{name} ({os.path.basename(header)}): no page has it in its NAME")
            elif kind == "constant" and name not in words:
                missing.append(f"{name} ({os.path.basename(header)}): no page names it")
    for line in missing:
        print(line)
    print(f"{checked} public names, {len(missing)} without a page")
    return 1 if missing else 0


def installed(prefix, left_out):
    man = shutil.which("man")
    if not man:
        print("man is not installed (Debian: apt-get install man-db): pages not looked up")
        return SKIPPED
    manpath = os.path.join(prefix, "share", "man")
    env = {**os.environ, "MANPAGER": "cat", "PAGER": "cat", "MANWIDTH": "80", "LC_ALL": "C.UTF-8"}
    failures = 0
    lookups = [(p.stem, p.stem) for p in pages.pages()] + pages.aliases()
    lookups = [(name, stem) for name, stem in lookups if stem not in left_out]
    for name, stem in lookups:
        result = subprocess.run([man, "-M", manpath, "3", name], capture_output=True, text=True,
                                env=env)
        heading = stem.upper() + "(3)"
        if result.returncode != 0 or heading not in result.stdout:
            print(f"man -M {manpath} 3 {name}: not our {stem}(3) page\n{result.stderr}")
            failures += 1
    print(f"{len(lookups)} names looked up, {failures} not found")
    return 1 if failures else 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command, args = sys.argv[1], sys.argv[2:]
    if command == "render":
        return render()
    if command == "names" and args:
        return names(args)
    if command == "installed" and args:
        return installed(args[0], set(args[1:]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
