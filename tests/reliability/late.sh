#!/bin/sh
# Console calls after the library's own exit steps: an exit handler and a static object's
# destructor, both registered before the library started, draw on the terminal, and the handler
# reads a key, each call taking the terminal and handing it back before it returns. The program
# ends with its own status and the terminal gets its modes back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

run_probe late
wait_for_log "handler waiting"
wait_for_screen "drawn at exit"
# The key goes in once the handler's wait has the terminal raw again.
tty=$(tmux_ display-message -p -t e2e '#{pane_tty}')
raw() { stty -a <"$tty" | grep -q -- "-icanon"; }
wait_until 100 raw || fail "the late getch did not take the terminal"
tmux_ send-keys -t e2e x
wait_for_log "destructor done"
wait_for_exit
expect_exit_status 3
expect_terminal_handed_back
grep -qx "handler key 120" "$WORK/log" || fail "the handler's getch did not read x"
for line in "row 3 'drawn in main'" "row 5 'drawn at exit then a key'" "row 7 'drawn by a destructor'"; do
    grep -qxF "$line" "$WORK/log" || fail "the console read back at exit lacks $line"
done
expect_row 3 "drawn in main"
expect_row 5 "drawn at exit then a key"
expect_row 7 "drawn by a destructor"
echo "ok"
