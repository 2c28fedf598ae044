"""The manual pages in man/man3 and the names each one documents, shared by the HTML renderer,
the checks and the install rules' list of names."""
import pathlib
import re

MAN_DIR = pathlib.Path(__file__).resolve().parent / "man3"

# Names that a page documents but that get no page file of their own at install: the C
# library's gettext(3) keeps its name, and ours is conio_gettext(3).
NOT_INSTALLED = {"gettext"}


def pages():
    """Every page, in name order."""
    return sorted(MAN_DIR.glob("*.3"))


def strip_escapes(text):
    return re.sub(r"\\f[BIRP]|\\&", "", text).replace("\\-", "-")


def names(page):
    """The names of the NAME section: the words before its dash."""
    text = page.read_text()
    m = re.search(r"^\.SH NAME\n(.*?)\\- ", text, re.S | re.M)
    if not m:
        raise ValueError(f"{page.name}: no NAME section")
    return [n.strip() for n in strip_escapes(m.group(1)).replace("\n", " ").split(",") if n.strip()]


def summary(page):
    """What the NAME section says after the dash."""
    text = page.read_text()
    m = re.search(r"^\.SH NAME\n.*?\\- (.*?)\n\.", text, re.S | re.M)
    return strip_escapes(m.group(1)).replace("\n", " ")


def aliases():
    """Every documented name that needs a page file pointing at the page documenting it:
    (alias, page stem)."""
    result = []
    for page in pages():
        for name in names(page):
            if name != page.stem and name not in NOT_INSTALLED:
                result.append((name, page.stem))
    return result


if __name__ == "__main__":
    # For CMake: one "alias;page" line per alias.
    for alias, stem in aliases():
        print(f"{alias};{stem}")
