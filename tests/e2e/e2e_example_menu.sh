#!/bin/sh
# The menu example on a real terminal: Down and Up move the highlight, Enter chooses, and the
# choice is printed below; the terminal is handed back. The same keys drive example-menu (the
# library's key codes) and example-menu-dos (built with CONIO_DOS, DOS key codes).
# `e2e_example_menu.sh PROGRAM WORK`; the screen after two Downs is kept as WORK/picture.ansi.
PROGRAM=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

# Row N shows the item highlighted in black on cyan inside the blue box.
highlighted() {
    screen_row_colours "$1" | grep -qF "${E}[30m${E}[46m $2"
}
wait_for_highlight() {
    wait_until 100 highlighted "$1" "$2" || fail "row $1 never showed '$2' highlighted"
}

start_pane <<EOF
run() { "$PROGRAM"; }
EOF
wait_for_screen "Main menu"
expect_row 6 "                           ┌─ Main menu ─┐"
expect_row 12 "                           └─────────────┘"
wait_for_highlight 7 "New game"

tmux_ send-keys -t e2e Down
wait_for_highlight 8 "Load game"
tmux_ send-keys -t e2e Down
wait_for_highlight 9 "Options"
highlighted 8 "Load game" && fail "Load game is still highlighted"
tmux_ capture-pane -e -p -N -t e2e >"$WORK/picture.ansi"
tmux_ send-keys -t e2e Up
wait_for_highlight 8 "Load game"
# Up from the first item wraps to the last.
tmux_ send-keys -t e2e Up
wait_for_highlight 7 "New game"
tmux_ send-keys -t e2e Up
wait_for_highlight 11 "Quit"
tmux_ send-keys -t e2e Home
wait_for_highlight 7 "New game"
tmux_ send-keys -t e2e Down
wait_for_highlight 8 "Load game"
tmux_ send-keys -t e2e Enter

wait_for_exit
expect_exit_status 0
expect_row 24 "You chose: Load game"
expect_terminal_handed_back
