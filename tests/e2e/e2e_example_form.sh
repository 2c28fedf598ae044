#!/bin/sh
# The form example on a real terminal, built with CONIO_DOS: each answer typed at the place
# gotoxy put the question, echoed there by the console's line editor (Backspace rubbing out),
# read by scanf; the summary printed with printf where gotoxy put it; a key read with getch
# ends it. `e2e_example_form.sh PROGRAM WORK`; the screen before the last key is kept as
# WORK/picture.ansi.
PROGRAM=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

start_pane <<EOF
run() { "$PROGRAM"; }
EOF
wait_for_screen "Answer each question and press Enter."
wait_for_screen "Name:"
expect_row 5 "  Name:"
tmux_ send-keys -t e2e A d x BSpace a
wait_until 100 screen_shows "  Name:    Ada" || fail "the name is not echoed where it is typed"
tmux_ send-keys -t e2e Enter
wait_for_screen "Age:"
expect_row 6 "  Age:"
tmux_ send-keys -t e2e 3 6 Enter
wait_for_screen "Height:"
tmux_ send-keys -t e2e 1 . 6 5 Enter
wait_for_screen "Press a key to finish."
expect_row 5 "  Name:    Ada"
expect_row 6 "  Age:     36"
expect_row 7 "  Height:  1.65"
expect_row 9 "  Thank you, Ada: 36 years, 1.65 m."
tmux_ capture-pane -e -p -N -t e2e >"$WORK/picture.ansi"
tmux_ send-keys -t e2e q
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
