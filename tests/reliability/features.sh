#!/bin/sh
# Synchronized output, bracketed paste and the cursor shape are turned on only where the
# terminal's replies to the mode and setting queries showed it supports them, and the hand-back
# turns off only what was turned on. A terminal that answers nothing, or only the cursor and
# device-attributes queries, gets cursor moves, colours, erasing, cursor visibility and
# auto-wrap alone.
PROBE=$1 WORK=$2
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }

E=$(printf '\033')
# Runs the draw probe: `draw CASE PTY_RUN_OPTIONS...`.
draw() {
    name=$1
    shift
    rm -f "$WORK/log" "$WORK/out"
    python3 "$(dirname "$0")/pty_run.py" --output "$WORK/out" "$@" -- "$PROBE" draw "$WORK/log" ||
        { echo "FAIL: $name: the probe failed" >&2; exit 1; }
    grep -qx done "$WORK/log" || { echo "FAIL: $name: the probe did not finish" >&2; exit 1; }
    # The frame's colours: yellow on blue (the text itself may come over more than one frame).
    grep -aqF "44m" "$WORK/out" || { echo "FAIL: $name: nothing drawn" >&2; exit 1; }
    grep -aqF "$E[?25h" "$WORK/out" && grep -aqF "$E[?7h" "$WORK/out" ||
        { echo "FAIL: $name: the hand-back lacks the cursor or auto-wrap" >&2; exit 1; }
}
sent() { grep -aqF "$E$1" "$WORK/out"; }
never_sent() {
    for sequence in "[?2026h" "[?2026l" "[?2004h" "[?2004l" "[2 q" "[0 q"; do
        sent "$sequence" && { echo "FAIL: $1: sent ESC$sequence" >&2; exit 1; }
    done
    return 0
}

draw "no replies" --answer never
never_sent "no replies"
draw "cursor and device attributes only" --answer now
never_sent "cursor and device attributes only"
draw "every feature" --answer now --features
for sequence in "[?2026h" "[?2026l" "[?2004h" "[?2004l" "[2 q" "[0 q"; do
    sent "$sequence" || { echo "FAIL: every feature: ESC$sequence not sent" >&2; exit 1; }
done
echo "ok"
