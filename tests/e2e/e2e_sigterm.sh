#!/bin/sh
# Killed with SIGTERM while it waits for a key, the program hands the terminal back (its modes,
# default colours, a visible cursor where the console's was), leaves its picture on the screen
# and dies of the signal.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

run_probe wait
wait_for_log ready
wait_for_screen "still here"
pid=$(sed -n 's/^ready //p' "$WORK/log")
kill -TERM "$pid"
wait_for_exit
expect_exit_status 143
expect_terminal_handed_back
expect_row 4 "  still here"
# The shell's word on the signal comes where the console cursor was, in default colours.
expect_row 7 "     Terminated"
expect_colours 4 "  ${E}[93m${E}[41mstill here"
expect_colours 7 "     Terminated"
expect_cursor shown
echo "ok"
