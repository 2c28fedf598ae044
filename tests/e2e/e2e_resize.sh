#!/bin/sh
# When the terminal is resized, the window follows its size with its top-left at the buffer's,
# the buffer never shrinks, and everything is repainted: what was drawn outside a smaller
# terminal comes back, colours and all, when it grows again.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

run_probe resize
wait_for_log "size 80x25 window 0,0-79,24"
wait_for_screen "size 80x25 window 0,0-79,24"
# Over the shell's line: the rest of it stays, through every repaint below.
top_row="top-left keptft from before"
expect_row 1 "$top_row"
bottom_row="${E}[93m${E}[44mbottom row kept${E}[39m${E}[49m$(printf '%64s' '')${E}[91m${E}[40m#"
expect_colours 25 "$bottom_row"

resize_pane 60 20
tmux_ send-keys -t e2e x
wait_for_log "size 80x25 window 0,0-59,19"
wait_for_screen "window 0,0-59,19"
expect_row 1 "$top_row"
expect_row 3 "size 80x25 window 0,0-59,19"

resize_pane 80 25
tmux_ send-keys -t e2e x
wait_for_log "size 80x25 window 0,0-79,24" 2
wait_for_screen "window 0,0-79,24"
expect_row 1 "$top_row"
expect_colours 25 "$bottom_row"
expect_row 23 "$(printf '%62s%s' '' 'drawn while small')"

resize_pane 100 30
tmux_ send-keys -t e2e x
wait_for_log "size 100x30 window 0,0-99,29"
wait_for_screen "size 100x30"
expect_row 1 "$top_row"
expect_colours 25 "$bottom_row"

tmux_ send-keys -t e2e F10
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
echo "ok"
