#!/bin/sh
# TERM=dumb: there is no screen buffer (start-up finds none, as with output redirected) and
# nothing is drawn, while keys still come from the terminal; its modes are handed back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

PROBE_ENV="TERM=dumb" run_probe keys
wait_for_log ready
grep -qx "size 80x25 buffer 0x0" "$WORK/log" || fail "TERM=dumb: $(head -1 "$WORK/log")"
tmux_ send-keys -t e2e x q
wait_for_log done
grep -qx "key 120" "$WORK/log" || fail "TERM=dumb: x was not read"
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
expect_row 1 "shell text left from before"
expect_row 2 ""
echo "ok"
