#!/bin/sh
# With only a few descriptors left (ulimit -n from 4 up): the library either works without what
# it could not have (the capture of standard output) or says once on standard error why there
# is no console, and then every console call fails at once. Never a hang or a spin; the
# terminal's modes are handed back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

for limit in 4 5 6 7 8 9 10 11 12 13 14 16; do
    start_pane <<PANE
run() { (ulimit -n $limit && exec "$PROBE" keys "$WORK/log"); }
PANE
    wait_for_log ready
    if grep -qx "size 80x25 buffer 80x25" "$WORK/log"; then
        tmux_ send-keys -t e2e q
        wait_for_log done
        grep -qx "key 113" "$WORK/log" || fail "limit $limit: q was not read: $(tr '\n' ' ' <"$WORK/log")"
    else
        wait_for_log done
        grep -qx "size 80x25 buffer 0x0" "$WORK/log" || fail "limit $limit: $(head -1 "$WORK/log")"
        grep -qx "key -1" "$WORK/log" || fail "limit $limit: getch without a console did not fail"
        [ "$(screen | grep -c '^conio: ')" = 1 ] || fail "limit $limit: not one message on why"
    fi
    wait_for_exit
    expect_exit_status 0
    expect_terminal_handed_back
    stop_server
done
echo "ok"
