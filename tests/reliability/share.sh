#!/bin/sh
# Two programs on one terminal, `a | b`, both using the library: neither waits on a reply the
# other took, both start in bounded time, and once both have ended, in either order, the
# terminal has the modes it had before either started.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

for order in a-first b-first a-first b-first a-first b-first; do
    rm -f "$WORK/go.a" "$WORK/go.b" "$WORK/log.a" "$WORK/log.b"
    start_pane <<PANE
run() { "$PROBE" share "$WORK/log.a" "$WORK/go.a" | "$PROBE" share "$WORK/log.b" "$WORK/go.b"; }
PANE
    started() { grep -q ready "$WORK/log.a" 2>/dev/null && grep -q ready "$WORK/log.b" 2>/dev/null; }
    wait_until 50 started || fail "$order: start-up did not end: $(cat "$WORK/log.a" "$WORK/log.b" 2>/dev/null)"
    first=${order%-first}
    second=a
    [ "$first" = a ] && second=b
    touch "$WORK/go.$first"
    ended() { grep -q done "$WORK/log.$1" 2>/dev/null; }
    wait_until 100 ended "$first" || fail "$order: $first did not end"
    touch "$WORK/go.$second"
    wait_for_exit
    expect_exit_status 0
    expect_terminal_handed_back
    stop_server
done
echo "ok"
