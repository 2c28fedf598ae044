#!/bin/sh
# Killed by SIGTERM, SIGINT, SIGHUP or SIGSEGV in the middle of drawing (the cursor hidden, the
# colours changing all the time), the program hands the terminal back: its own modes, a visible
# cursor and default colours for what comes after, and it dies of the signal.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

screen_differs() { [ "$(screen)" != "$1" ]; }

for entry in TERM:15 INT:2 HUP:1 SEGV:11; do
    signal=${entry%:*} number=${entry#*:}
    start_pane <<PANE
run() { "$PROBE" draw "$WORK/log"; }
after() { printf '\nafter-exit\n'; }
PANE
    wait_for_log ready
    pid=$(sed -n 's/^ready //p' "$WORK/log")
    wait_for_screen "frame"
    # The screen still changing: the signal comes in the middle of drawing.
    drawn=$(screen)
    wait_until 100 screen_differs "$drawn" || fail "SIG$signal: the probe stopped drawing"
    kill -"$signal" "$pid"
    wait_for_exit
    expect_exit_status $((128 + number))
    expect_terminal_handed_back
    wait_for_screen "after-exit"
    expect_cursor shown "SIG$signal"
    # Text written after the program ends comes in the terminal's default colours: whatever
    # colour codes tmux puts before it on its row only go back to the defaults.
    marked=$(tmux_ capture-pane -e -p -t e2e | grep after-exit)
    prefix=${marked%%after-exit*}
    [ -z "$(printf '%s' "$prefix" | sed "s/${E}\[\(0\|39\|49\)m//g")" ] ||
        fail "SIG$signal: after the program, text is not in default colours: $(printf '%s' "$marked" | cat -v)"
    stop_server
done
echo "ok"
