#!/bin/sh
# A terminal that answers the start-up queries only after the library stopped waiting (a slow
# link): its cursor report, here ESC [ 1 ; 5 R, which reads like Ctrl+F3, never becomes a key.
PROBE=$1 WORK=$2
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }

python3 "$(dirname "$0")/pty_run.py" --answer late --type q --after "$WORK/log" "^ready" \
    -- "$PROBE" keys "$WORK/log" || { echo "FAIL: the probe failed" >&2; exit 1; }
keys=$(grep '^key' "$WORK/log" | tr '\n' ' ')
[ "$keys" = "key 113 " ] || { echo "FAIL: the late reply came as keys: $keys" >&2; exit 1; }
echo "ok"
