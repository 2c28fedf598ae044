#!/bin/sh
# A program that mixes the standard streams with the console (streams_probe.cpp) shows what a
# Windows console shows: printed text lands at the console cursor at once, text without a line
# end included; a row's last column moves the cursor on at once; wherex and wherey see where
# printing left it; 10 MB of printf and cputs interleaved keep every byte in place; a child
# writes into the same console, on a terminal of the console's width; a failed assert or an
# uncaught exception leaves the last frame and the runtime's message on the terminal. RUNNER
# is `native`, or `wine` for the Windows build, and the expectations are the same for both.
PROBE=$1 WORK=$2 RUNNER=$3
. "$(dirname "$0")/tmux_session.sh"

# How a program that aborts ends: the shell's status of SIGABRT, or the Windows runtime's 3.
aborted=134
# Lines of the stream, 74 bytes each: 10 MB natively; under Wine, whose console takes
# milliseconds a call, 20 kB.
stream_lines=135136
if [ "$RUNNER" = wine ]; then
    stream_lines=271
    aborted=3
fi
set_launch "$RUNNER"

# Starts the probe in MODE in a fresh pane and waits (up to TENTHS tenths of a second, 30 s
# unless given) until it has drawn its screen.
start() {
    stop_server
    start_pane <<EOF
run() { cd "$WORK" && $launch "$PROBE" "$1" log $((stream_lines * 74 - 73)); }
EOF
    wait_until "${2:-300}" log_has ready 1 || fail "$1: the probe never got ready"
}

# Types a key for the waiting probe and waits for its end.
finish() {
    tmux_ send-keys -t e2e x
    wait_for_exit 300
    expect_exit_status 0
}

expect_cursor_at() {
    at=$(tmux_ display-message -p -t e2e '#{cursor_x},#{cursor_y}')
    [ "$at" = "$1" ] || fail "cursor at $at, not $1"
}

# Eighty columns of the digits 0-9 over and over.
ROW80=$(awk 'BEGIN { for (i = 0; i < 80; i++) printf "%d", i % 10 }')

# The classic diagonal: each star where gotoxy put the cursor, the prompt on row 8.
start diagonal
for i in 1 2 3 4 5; do
    expect_row "$i" "$(printf "%$((i * 5))s" "*")"
done
expect_row 8 "Press a key"
expect_cursor_at 11,7
finish

# Text without a line end from printf, stderr, cout, cerr and write(1), between console calls.
start nonewline
expect_row 3 "one+two[err]<cout>{cerr}raw!"
expect_row 5 "at 28,3"
expect_row 7 "Press a key"
finish

# Eighty columns printed on row 10, a key test, then more text: it starts row 11. Eighty
# columns on the bottom row scroll the screen at once.
start lastcol
expect_row 1 "kbhit 0; after row 10 at 5,11; after row 25 at 1,25"
expect_row 9 "$ROW80"
expect_row 10 "next"
expect_row 24 "$ROW80"
expect_row 25 "bottom"
finish

# Lines of 74 bytes, each begun by printf, continued by cputs and ended by printf; the probe
# reads every line back from the console as it goes.
start stream 1800
log_has "lines $stream_lines wrong 0" 1 || fail "stream: $(grep lines "$WORK/log")"
last=$(awk -v n=$((stream_lines - 1)) 'BEGIN { s = sprintf("%07d cputs ", n)
                    for (i = 0; i < 58; i++) s = s sprintf("%c", 97 + (n + i) % 26)
                    print s "|" }')
expect_row 24 "$last"
expect_row 25 "stream over"
finish

# A child's output at the console cursor, in order with the parent's.
start child
expect_row 2 "top"
expect_row 5 "         parent:child"
expect_row 6 "after the child"
expect_row 12 "Press a key"
if [ "$RUNNER" = native ]; then
    # The child's terminal is the console's width, and follows a resize.
    expect_row 10 "columns 80"
    resize_pane 100 30
    tmux_ send-keys -t e2e x
    wait_for_log ready 2
    wait_for_screen "columns now 100"
fi
finish

# The screen's rows as one run of text, each row padded to the pane's width, so that a message
# the console wrapped reads whole: a blank the terminal shows as an erased cell (drawn by an
# earlier frame) counts as the space it stands for.
expect_text() {
    width=$(tmux_ display-message -p -t e2e '#{pane_width}')
    tmux_ capture-pane -p -N -t e2e |
        awk -v width="$width" '{ row = $0; while (length(row) < width) row = row " "; printf "%s", row }' |
        grep -qF -- "$2" || fail "$1: no '$2' on the screen"
}

# An abnormal end, with its exit status: the frame drawn without a pause before the end is on
# the terminal, the runtime's message after it, and the terminal is handed back.
abnormal() {
    mode=$1 status=$2
    shift 2
    start "$mode"
    wait_for_exit 300
    expect_exit_status "$status"
    expect_row 3 "drawn"
    expect_row 4 "then $mode"
    for text in "$@"; do
        expect_text "$mode" "$text"
    done
    [ "$RUNNER" = wine ] || expect_terminal_handed_back
}
abnormal "an assert" "$aborted" "Assertion" 'STREAMS_PROBE_NEVER_SET") != nullptr'
abnormal "an exception" "$aborted" "terminate called after throwing an instance of 'std::runtime_error'" \
    "what():  thrown and not caught"
if [ "$RUNNER" = native ]; then
    abnormal "a crash" 139 "printed just before"
fi

echo "ok"
