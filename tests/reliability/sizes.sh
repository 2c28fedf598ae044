#!/bin/sh
# The library at the edges of size and of attachment: a terminal of 1x1, one of 300x100 (columns
# beyond 255 take the packed cursor position's overflow path), and standard input and output
# redirected away from the terminal. No crash, the documented results, the terminal handed back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

# Runs the probe in a pane of the given size, with the trace on: `at_size COLUMNS ROWS
# [redirections]`.
at_size() {
    rm -f "$WORK/go" "$WORK/trace"
    start_pane <<PANE
before() { while [ ! -f "$WORK/go" ]; do sleep 0.05; done; }
run() { ZQCONIO=1,$WORK/trace "$PROBE" sizes "$WORK/log" ${3:-}; }
PANE
    resize_pane "$1" "$2"
    touch "$WORK/go"
    wait_for_exit
    expect_exit_status 0
    expect_terminal_handed_back
    grep -qx done "$WORK/log" || fail "${1}x$2: the probe did not finish"
}

at_size 300 100
grep -qx "size 300x100 buffer 300x100" "$WORK/log" || fail "300x100: $(head -1 "$WORK/log")"
# Column 290 is X 289: the packed position carries 289 - 256 = 33 and one row more.
grep -qx "at 290,50 where 34,51" "$WORK/log" || fail "300x100: $(grep '^at ' "$WORK/log")"
grep -q "^wherexy_abs(): x 289, y 49 !! type overflow$" "$WORK/trace" || fail "300x100: no overflow in the trace"
grep -qx "gettext 1 puttext 1 movetext 1" "$WORK/log" || fail "300x100: $(grep '^gettext' "$WORK/log")"
[ "$(screen_row 50 | cut -c290-292)" = "far" ] || fail "300x100: 'far' is not at column 290 of row 50"
stop_server

at_size 1 1
grep -qx "size 1x1 buffer 1x1" "$WORK/log" || fail "1x1: $(head -1 "$WORK/log")"
stop_server

# Standard output a file: start-up cannot read the screen buffer, keeps the initial record and
# says so in the trace; standard input from /dev/null: every input operation fails at once.
at_size 80 25 "< /dev/null > $WORK/stdout.txt"
grep -qx "size 80x25 buffer 0x0" "$WORK/log" || fail "redirected: $(head -1 "$WORK/log")"
grep -q "^conio_init(): GetConsoleScreenBufferInfo() failed; code [0-9]*$" "$WORK/trace" ||
    fail "redirected: start-up did not trace the failed screen-buffer query"
grep -qx "no console input: getch -1 kbhit 0 cgets '' cscanf -1" "$WORK/log" ||
    fail "redirected: $(grep 'console input' "$WORK/log")"
echo "ok"
