#!/bin/sh
# In the raw mode the library's start-up leaves, standard input reads the console input as a
# Windows console gives it to ReadFile: no echo, and Enter arrives as CR.
PROBE=$1 WORK=$2 RUNNER=$3
. "$(dirname "$0")/stdin_session.sh"

start_probe raw
wait_for_screen "raw:"
tmux_ send-keys -t e2e 'ab' BSpace Enter
wait_for_log 'raw=\[ab^H^M\]'
wait_for_exit
expect_exit_status 0
expect_row 1 "raw:"
expect_row 2 ""
expect_terminal_handed_back
echo "ok"
