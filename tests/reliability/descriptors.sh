#!/bin/sh
# With standard input, output or error closed at start, the library's own descriptors (the
# trace file's among them) are 3 or above and close-on-exec, and none of the closed standard
# ones is taken. A trace file that is a FIFO holds nothing up: with nobody reading it the trace
# is off, with a reader that never reads the trace text is dropped once it is full.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

for closed in "0<&-" "1>&-" "2>&-" "0<&- 2>&-" "1>&- 2>&-"; do
    start_pane <<PANE
run() { ZQCONIO=1,$WORK/trace "$PROBE" fds "$WORK/log" $closed; }
PANE
    wait_for_exit
    expect_exit_status 0
    expect_terminal_handed_back
    grep -qx "fds ok" "$WORK/log" || fail "with $closed: $(grep -v done "$WORK/log" | tr '\n' ' ')"
    stop_server
done

rm -f "$WORK/fifo"
mkfifo "$WORK/fifo"
PROBE_ENV="ZQCONIO=1,$WORK/fifo" run_probe trace
wait_for_exit
expect_exit_status 0
grep -qx done "$WORK/log" || fail "no reader: the probe did not finish"
# The message wraps where the work directory's path makes it: compared without blanks.
unbroken_screen_shows() { screen | tr -d ' \n' | grep -qF -- "$(printf '%s' "$1" | tr -d ' ')"; }
wait_until 100 unbroken_screen_shows "conio: no trace: $WORK/fifo: a FIFO nobody reads" ||
    fail "no reader: no message on the trace"
stop_server

# A reader that never reads: the shell holds the FIFO open for reading and writing.
start_pane <<PANE
run() { exec 3<>"$WORK/fifo"; ZQCONIO=1,$WORK/fifo "$PROBE" trace "$WORK/log"; }
PANE
wait_for_exit
expect_exit_status 0
grep -qx done "$WORK/log" || fail "a reader that never reads: the probe did not finish"
echo "ok"
