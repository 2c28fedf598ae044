#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal of the test's own, as a terminal would: answers the
cursor-position and device-attributes queries (at once, late or never) and, with --features,
the mode and setting queries as a terminal that supports synchronized output, bracketed paste
and the cursor shape; keeps whatever is drawn (in --output), types keys once the program's log
shows a line, and ends with the program's exit status (1 with a message when it does not end
in time).

    pty_run.py [--size COLSxROWS] [--answer now|late|never] [--features] [--output FILE]
               [--type TEXT --after LOG PATTERN] [--timeout SECONDS] -- PROGRAM ARGS...
"""
import argparse, fcntl, os, re, select, struct, subprocess, sys, termios, time

REPLIES = ((b"\x1b[6n", b"\x1b[1;5R"), (b"\x1b[c", b"\x1b[?1;2c"))
FEATURE_REPLIES = ((b"\x1b[?2026$p", b"\x1b[?2026;2$y"), (b"\x1b[?2004$p", b"\x1b[?2004;2$y"),
                   (b"\x1bP$q q\x1b\\", b"\x1bP1$r2 q\x1b\\"))
LATE_S = 1.0  # after the library's half second of waiting for replies


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", default="80x25")
    parser.add_argument("--answer", choices=("now", "late", "never"), default="now")
    parser.add_argument("--type", default="")
    parser.add_argument("--after", nargs=2, metavar=("LOG", "PATTERN"))
    parser.add_argument("--features", action="store_true")
    parser.add_argument("--output")
    parser.add_argument("--timeout", type=float, default=30)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    cols, rows = (int(n) for n in args.size.split("x"))

    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    child = subprocess.Popen(args.command, stdin=slave, stdout=slave, stderr=slave,
                             env=dict(os.environ, TERM="xterm"), start_new_session=True)
    os.close(slave)
    deadline = time.time() + args.timeout
    seen = b""
    drawn = bytearray()
    answers = REPLIES if not args.features else FEATURE_REPLIES + REPLIES
    replies = []  # (when, bytes)
    to_type = args.type.encode()

    def log_shows():
        if not args.after:
            return True
        try:
            with open(args.after[0]) as f:
                return re.search(args.after[1], f.read(), re.M) is not None
        except OSError:
            return False

    while child.poll() is None and time.time() < deadline:
        now = time.time()
        for when, reply in [r for r in replies if r[0] <= now]:
            os.write(master, reply)
            replies.remove((when, reply))
        if to_type and not replies and log_shows():
            os.write(master, to_type)
            to_type = b""
        ready, _, _ = select.select([master], [], [], 0.02)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        drawn += chunk
        seen += chunk
        # The device attributes last, as a terminal answers in the order asked.
        for query, reply in answers:
            if query in seen and args.answer != "never":
                replies.append((now + (LATE_S if args.answer == "late" else 0), reply))
                seen = seen.replace(query, b"")
        seen = seen[-16:]
    try:
        child.wait(timeout=max(0.0, deadline - time.time()))
    except subprocess.TimeoutExpired:
        child.kill()
        sys.exit("FAIL: %s did not end" % " ".join(args.command))
    # What the program wrote just before it ended is still in the pseudo-terminal.
    while select.select([master], [], [], 0.2)[0]:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        drawn += chunk
    if args.output:
        with open(args.output, "wb") as f:
            f.write(drawn)
    sys.exit(child.returncode)


main()
