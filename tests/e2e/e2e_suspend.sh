#!/bin/sh
# Stopped with SIGTSTP under a shell with job control, the program hands the terminal back;
# continued with the shell's fg, it takes the terminal again (raw, keys read at once) and
# repaints everything.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

start_pane <<PANE
before() { set -m; }
run() {
    "$PROBE" wait "$WORK/log"
    # Here while the probe is stopped: the shell has the terminal.
    stty -a > "$WORK/stty.stopped"
    while [ ! -f "$WORK/go" ]; do sleep 0.1; done
    fg
}
PANE
wait_for_log ready
wait_for_screen "still here"
pid=$(sed -n 's/^ready //p' "$WORK/log")

kill -TSTP "$pid"
wait_until 100 [ -f "$WORK/stty.stopped" ] || fail "the probe did not stop"
diff "$WORK/stty.before" "$WORK/stty.stopped" >&2 || fail "stopped, the terminal was not handed back"

# Wipe the pane, so that only a repaint can bring the picture back.
tmux_ send-keys -R -t e2e
tmux_ clear-history -t e2e
touch "$WORK/go"
wait_for_screen "still here"
expect_row 4 "  still here"
tty=$(tmux_ display-message -p -t e2e '#{pane_tty}')
case $(stty -a <"$tty") in *-icanon*) ;; *) fail "continued, the terminal is not raw again" ;; esac
# A key is read at once, without a line end.
tmux_ send-keys -t e2e k
wait_for_screen "k"
expect_row 7 "     k"

tmux_ send-keys -t e2e F10
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
echo "ok"
