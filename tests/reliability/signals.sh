#!/bin/sh
# Killed by SIGTERM, SIGINT, SIGHUP or SIGSEGV in the middle of drawing (the cursor hidden, the
# colours changing all the time), the program hands the terminal back: its own modes, a visible
# cursor and default colours for what comes after, and it dies of the signal.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

for entry in TERM:15 INT:2 HUP:1 SEGV:11; do
    signal=${entry%:*} number=${entry#*:}
    rm -f "$WORK/log" "$WORK/status" "$WORK/stty.before" "$WORK/stty.after"
    cat >"$WORK/pane.sh" <<PANE
stty -a > "$WORK/stty.before"
"$PROBE" draw "$WORK/log"
echo \$? > "$WORK/status.tmp"
stty -a > "$WORK/stty.after"
printf '\nafter-exit\n'
mv "$WORK/status.tmp" "$WORK/status"
exec sleep 600
PANE
    start_pane
    wait_for_log ready
    pid=$(sed -n 's/^ready //p' "$WORK/log")
    wait_for_screen "frame"
    sleep 0.3
    kill -"$signal" "$pid"
    wait_for_exit
    expect_exit_status $((128 + number))
    expect_terminal_handed_back
    wait_for_screen "after-exit"
    case $(cursor) in *" 1") ;; *) fail "SIG$signal: the cursor is hidden" ;; esac
    # Text written after the program ends comes in the terminal's default colours: whatever
    # colour codes tmux puts before it on its row only go back to the defaults.
    marked=$(tmux_ capture-pane -e -p -t e2e | grep after-exit)
    prefix=${marked%%after-exit*}
    E=$(printf '\033')
    [ -z "$(printf '%s' "$prefix" | sed "s/${E}\[\(0\|39\|49\)m//g")" ] ||
        fail "SIG$signal: after the program, text is not in default colours: $(printf '%s' "$marked" | cat -v)"
    stop_server
done
echo "ok"
