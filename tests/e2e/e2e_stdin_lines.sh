#!/bin/sh
# After clrscr, fgets and scanf read lines through the console's line editor: echoed at the
# console cursor in the console's attribute (the default colours, not the library's), Backspace
# rubbing out, Enter ending the line with the line feed the C library expects; then getch takes
# the keys typed next, none of them lost to standard input.
PROBE=$1 WORK=$2 RUNNER=$3
. "$(dirname "$0")/stdin_session.sh"

start_probe lines
tmux_ send-keys -t e2e 'Anx' BSpace 'a'
wait_for_screen "Name: Ana"
expect_cursor 11,1
expect_colours 2 "${E}[93m${E}[44m  Name: ${E}[39m${E}[49mAna${E}[93m${E}[44m"
tmux_ send-keys -t e2e Enter
wait_for_log 'name=\[Ana^J\]'

wait_for_log ready 2
wait_for_screen "Age:"
# The line typed ahead of getch's keys: scanf takes its line, getch the rest.
tmux_ send-keys -t e2e '4' '3' BSpace '2' Enter 'x' 'y'
wait_for_log 'scanf=1 age=42'
wait_for_log 'keys=120,121'
wait_for_exit
expect_exit_status 0
expect_row 3 "Age: 42"
screen_shows "xy" && fail "getch's keys were echoed"
expect_terminal_handed_back
echo "ok"
