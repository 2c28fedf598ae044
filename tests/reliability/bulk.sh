#!/bin/sh
# 10 MB written to standard output while the console is in use: every line reaches the console
# in order (the probe checks after every megabyte), nothing blocks, and the cursor ends where a
# Windows console leaves it: after the last text written, the screen scrolled under it.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

run_probe bulk
wait_for_log ready
# 130 s, far more than the other scenarios need, for builds with sanitizers on a small machine.
wait_for_exit 1300
expect_exit_status 0
expect_terminal_handed_back
grep -q "^lines 655360 bad 0 cursor 4,24 row 'tail'$" "$WORK/log" || fail "output was lost or misplaced"
expect_row 23 "00655358 stdout"
expect_row 24 "00655359 stdout"
expect_row 25 "tail"
expect_cursor 4,24
echo "ok"
