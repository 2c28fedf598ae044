#!/bin/sh
# Input and output attach separately. With standard input from /dev/null the input operations
# fail at once instead of waiting; with standard output in a file, keys typed on the terminal
# are still read.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

run_probe nokeys "< /dev/null"
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
grep -qx "ready console-input no" "$WORK/log" || fail "input from /dev/null counted as the console's"
grep -qx "wait signalled count failed" "$WORK/log" || fail "the input operations did not fail at once"
stop_server

run_probe keys "> $WORK/stdout.txt"
wait_for_log ready
tmux_ send-keys -t e2e k
wait_for_log kbhit
tmux_ send-keys -t e2e F10
wait_for_log done
grep -qx "D 4B 6B 000" "$WORK/log" || fail "with output in a file, a typed key was not read"
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
echo "ok"
