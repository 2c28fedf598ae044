#!/bin/sh
# When the terminal is resized, buffer and window follow its size, the content that still fits
# stays, and everything is repainted.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

run_probe resize
wait_for_log "size 80x25 window 0,0-79,24"
wait_for_screen "top-left kept"

resize_pane 60 20
tmux_ send-keys -t e2e x
wait_for_log "size 60x20 window 0,0-59,19"
wait_for_screen "size 60x20"
expect_row 1 "top-left kept"
expect_row 20 "                                                           #"

resize_pane 100 30
tmux_ send-keys -t e2e x
wait_for_log "size 100x30 window 0,0-99,29"
wait_for_screen "size 100x30"
expect_row 1 "top-left kept"
expect_row 20 "                                                           #"
expect_row 30 "                                                                                                   #"

tmux_ send-keys -t e2e F10
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
echo "ok"
