#!/bin/sh
# A program of the Windows C runtime's console functions on a real terminal: _kbhit sees each
# key without taking it, _getch gives 0xE0 before the grey keys and 0 before the function and
# Alt keys, then the PC keyboard code; _cgets reads a line with echo and Backspace; the
# terminal is handed back. `e2e_runtime_keys.sh PROGRAM WORK`.
PROGRAM=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

start_pane <<EOF
run() { "$PROGRAM"; }
EOF
wait_for_screen "Keys, Esc ends:"
tmux_ send-keys -t e2e Up
wait_for_screen "[224 72]"
tmux_ send-keys -t e2e F1
wait_for_screen "[224 72][0 59]"
tmux_ send-keys -t e2e C-Left
wait_for_screen "[0 59][224 115]"
tmux_ send-keys -t e2e M-x
wait_for_screen "[224 115][0 45]"
tmux_ send-keys -t e2e -l 'a'
wait_for_screen "[0 45][97]"
tmux_ send-keys -t e2e Escape
wait_for_screen "Name?"
tmux_ send-keys -t e2e -l 'Anx'
tmux_ send-keys -t e2e BSpace
tmux_ send-keys -t e2e -l 'a'
tmux_ send-keys -t e2e Enter
wait_for_exit
expect_exit_status 0
wait_for_screen "Hello, Ana (3)."
screen_shows "Name? Ana" || fail "the line was not echoed as typed"
expect_terminal_handed_back
