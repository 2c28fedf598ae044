#!/bin/sh
# A terminal reporting sizes beyond what a console's 16-bit coordinates hold: each side is cut
# to 32766 and the whole to 2^24 cells (the rows give way).
PROBE=$1 WORK=$2
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }

check() {
    rm -f "$WORK/log"
    python3 "$(dirname "$0")/pty_run.py" --size "$1x$2" -- "$PROBE" size "$WORK/log" ||
        { echo "FAIL: $1x$2: the probe failed" >&2; exit 1; }
    grep -qx "size $3 buffer $3" "$WORK/log" || { echo "FAIL: $1x$2: $(head -1 "$WORK/log")" >&2; exit 1; }
}

check 40000 40000 32766x512
check 65535 1 32766x1
check 300 65535 300x32766
check 32767 32767 32766x512
echo "ok"
