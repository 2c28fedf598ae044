#!/bin/sh
# The dialog example on a real terminal: Esc opens a box with a shadow over the text, N closes
# it and every cell under it is back as it was, colours included; Esc and Y end the program.
# `e2e_example_dialog.sh PROGRAM WORK`; the screen with the box is kept as WORK/picture.ansi.
PROGRAM=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

full_screen() { tmux_ capture-pane -e -p -t e2e; }
screen_is() { [ "$(full_screen)" = "$1" ]; }
# Shadow: dark grey on black.
expect_shadow() {
    screen_row_colours "$1" | grep -qF "${E}[90m${E}[40m$2" ||
        fail "row $1 has no shadow over '$2': $(screen_row_colours "$1" | cat -v)"
}

start_pane <<EOF
run() { "$PROGRAM"; }
EOF
wait_for_screen "Esc Quit"
wait_for_screen "against the darkness."
before=$(full_screen)

tmux_ send-keys -t e2e Escape
wait_for_screen "Leave the story? (Y/N)"
expect_row 11 "  fiercely agitating the s╔══════════ Quit ══════════╗t struggled"
expect_row 15 "  wind which swept up the ╚══════════════════════════╝housetops, and"
expect_shadow 13 "re"
expect_shadow 14 "ol"
expect_shadow 16 "nty flame of the lamps that "
tmux_ capture-pane -e -p -N -t e2e >"$WORK/picture.ansi"

tmux_ send-keys -t e2e n
wait_until 100 screen_is "$before" || fail "the screen under the box did not come back"

# Esc and Y come apart: together they would be Alt+Y.
tmux_ send-keys -t e2e Escape
wait_for_screen "Leave the story? (Y/N)"
tmux_ send-keys -t e2e y
wait_for_exit
expect_exit_status 0
expect_row 24 "Bye."
expect_terminal_handed_back
