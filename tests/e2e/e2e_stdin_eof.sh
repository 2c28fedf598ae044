#!/bin/sh
# Ctrl+Z then Enter at the start of a line is the end of file: `while (scanf(...) != EOF)` ends.
# Ctrl+Z is echoed as ^Z, as the console shows it.
PROBE=$1 WORK=$2 RUNNER=$3
. "$(dirname "$0")/stdin_session.sh"

start_probe eof
tmux_ send-keys -t e2e '1 2' Enter
wait_for_log 'count=2'
tmux_ send-keys -t e2e '39' Enter C-z Enter
wait_for_log 'eof after 3 numbers, sum 42'
wait_for_exit
expect_exit_status 0
expect_row 1 "1 2"
expect_row 2 "39"
expect_row 3 "^Z"
expect_terminal_handed_back
echo "ok"
