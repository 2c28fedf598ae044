#!/bin/sh
# Children forked after start-up, one returning from main and one calling exit: each ends with
# its own status and says nothing, and the parent's terminal stays as the parent set it (raw,
# keys read without echo) until the parent hands it back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

# LeakSanitizer's exit check in a forked child still counts the parent's threads and says so on
# the terminal; what this scenario checks is the library's silence.
PROBE_ENV="ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0" run_probe fork
wait_for_log ready
grep -qx "child exited 4" "$WORK/log" || fail "the child returning from main: $(grep child "$WORK/log" | head -1)"
grep -qx "child exited 5" "$WORK/log" || fail "the child calling exit: $(grep child "$WORK/log" | tail -1)"
wait_for_screen "parent still here"
screen_shows "terminate" && fail "a child printed on the terminal"
tty=$(tmux_ display-message -p -t e2e '#{pane_tty}')
stty -a <"$tty" | grep -q -- "-icanon" || fail "a child gave the terminal back under its parent"
tmux_ send-keys -t e2e x
wait_for_log done
grep -qx "parent key 120" "$WORK/log" || fail "the parent did not read x"
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
expect_row 1 "parent drawing"
expect_row 2 "parent still here"
echo "ok"
