#!/bin/sh
# The Windows build under Wine, the reference for what a real console does at the ends of a
# process's life: console calls from an exit handler and a static object's destructor work
# (the handler's getch reads the key it queued), and exit(7) from a second thread while the
# main thread writes or waits for a key ends the process with status 7.
# `sh lifetime_wine.sh RUN_UNDER_WINE PROBE WORK`
RUN=$1 PROBE=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; cat "$WORK"/*.log >&2 2>/dev/null; exit 1; }

status=0
sh "$RUN" "$PROBE" late late.log || status=$?
[ "$status" = 3 ] || fail "late: exit status $status, not 3"
# The log's lines end in CR LF on Windows.
tr -d '\r' <late.log >late.txt
for line in "handler key 120" "row 3 'drawn in main'" "row 5 'drawn at exit then a key'" \
    "row 7 'drawn by a destructor'" "destructor done"; do
    grep -qxF "$line" late.txt || fail "late: no '$line'"
done

for mode in exit-output exit-getch; do
    status=0
    sh "$RUN" "$PROBE" $mode $mode.log || status=$?
    [ "$status" = 7 ] || fail "$mode: exit status $status, not 7"
    grep -q "getch returned" $mode.log && fail "$mode: getch returned into the program during exit"
done
echo "ok"
