#!/bin/sh
# Ctrl+C with processed input on raises SIGINT once the console is unlocked: a handler that
# writes to the console runs to its end, and keys go on arriving after it, whether the program
# waits for a key or draws without pause.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

run_probe interrupt
wait_for_log ready
tmux_ send-keys -t e2e C-c
wait_for_log "handled 1"
wait_for_screen "interrupted"
tmux_ send-keys -t e2e C-c
wait_for_log "handled 2"
tmux_ send-keys -t e2e q
wait_for_log done
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
grep -q "^key 3$" "$WORK/log" && fail "Ctrl+C came as a key"
expect_row 1 "Ctrl+C is an interrupt here: interrupted interrupted"
stop_server

run_probe interrupt-drawing
wait_for_log ready
wait_for_screen "frame"
for n in 1 2 3 4 5 6 7 8; do
    tmux_ send-keys -t e2e C-c
    wait_for_log "handled $n"
done
tmux_ send-keys -t e2e q
wait_for_log done
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
echo "ok"
