#!/bin/sh
# The game example on a real terminal: its loop runs on without keys (the star falls, the
# status line counts), Left and Right move the basket, Esc ends the game; the terminal is
# handed back. `e2e_example_game.sh PROGRAM WORK`; a screen of the game is kept as
# WORK/picture.ansi.
PROGRAM=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

# The basket's column (1-based) on row 24, or nothing.
basket_at() { screen_row 24 | awk '{ i = index($0, "\\___/"); if (i) print i }'; }
basket_is_at() { [ "$(basket_at)" = "$1" ]; }
wait_for_basket() {
    wait_until 100 basket_is_at "$1" || fail "the basket is at '$(basket_at)', not $1"
}
star_shown() { screen | sed -n '3,23p' | grep -qF '*'; }

start_pane <<EOF
run() { "$PROGRAM"; }
EOF
wait_for_screen "Score 0  Lives 3"
wait_for_basket 37
# The basket light green on black, the status line black on cyan.
screen_row_colours 24 | grep -qF "${E}[92m${E}[40m\\___/" ||
    fail "basket colours: $(screen_row_colours 24 | cat -v)"
screen_row_colours 1 | grep -qF "${E}[30m${E}[46m Stars  Score" ||
    fail "status colours: $(screen_row_colours 1 | cat -v)"
# The loop goes on by itself: a star falls.
wait_until 100 star_shown || fail "no star fell"

tmux_ send-keys -t e2e Right
wait_for_basket 39
# Keys typed together are all taken: the key test keeps every key waiting.
tmux_ send-keys -t e2e Right Right
wait_for_basket 43
tmux_ capture-pane -e -p -N -t e2e >"$WORK/picture.ansi"
tmux_ send-keys -t e2e Left
wait_for_basket 41

tmux_ send-keys -t e2e Escape
wait_for_exit
expect_exit_status 0
screen | grep -q "^Game over: [0-9]* caught\.$" || fail "no closing score"
expect_terminal_handed_back
