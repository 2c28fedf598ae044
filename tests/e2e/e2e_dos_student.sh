#!/bin/sh
# A DOS program built with CONIO_DOS on a real terminal: after clrscr, fgets and scanf read
# lines with the console's line editing (echo where the cursor is, Backspace rubs out, Enter
# ends), then getch reads an arrow as 0 and 72; the terminal is handed back. RUNNER is
# `native`, or `wine` for the Windows build. `e2e_dos_student.sh PROGRAM WORK RUNNER`.
PROGRAM=$1 WORK=$2 RUNNER=${3:-native}
. "$(dirname "$0")/tmux_session.sh"

set_launch "$RUNNER"

start_pane <<EOF
run() { $launch "$PROGRAM"; }
EOF
wait_until 300 screen_shows "Name:" || fail "the program never asked"
tmux_ send-keys -t e2e -l 'Anx'
wait_for_screen "Name: Anx"
tmux_ send-keys -t e2e BSpace
tmux_ send-keys -t e2e -l 'a'
wait_for_screen "Name: Ana"
tmux_ send-keys -t e2e Enter
wait_for_screen "Age:"
tmux_ send-keys -t e2e -l '42'
tmux_ send-keys -t e2e Enter
wait_for_screen "Press an arrow key"
tmux_ send-keys -t e2e Up
wait_for_screen "Saved Ana, 42; key 0 72"
screen_row 1 | grep -qx "Name: Ana *" || fail "row 1 is '$(screen_row 1)'"
screen_row 2 | grep -q "^Age: 42" || fail "row 2 is '$(screen_row 2)'"
tmux_ send-keys -t e2e -l 'n'
wait_for_exit 300
expect_exit_status 0
expect_terminal_handed_back
