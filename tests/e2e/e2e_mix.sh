#!/bin/sh
# Standard output, standard error and a child's output are the console too: written at the
# console cursor in the output attribute, control bytes acted on or drawn as glyphs, in order
# with the console calls around them; a burst far larger than the pseudo-terminal holds loses
# nothing and blocks nothing; what is still buffered at exit reaches the last frame.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

run_probe mix
wait_for_log ready
wait_for_screen "cprintf 42"

# The shell's line keeps its text where the program drew nothing.
expect_row 1 "shell text left from before   console at 30"
expect_row 2 "line one"
expect_row 3 "two     three"
expect_row 4 "to stderr"
expect_row 5 "esc ←[31m stays text"
expect_row 6 "bacspace"
expect_row 7 "from a child"
expect_row 9 "in white on blue"
# Printed without a line end, " after" reaches the console at once, after "cputs here"; cprintf
# goes on from the library's own cursor, which printing does not move, and writes over it, as
# on a Windows console.
expect_row 10 "cputs here cprintf 42"
expect_colours 9 "${E}[97m${E}[44min white on blue"

tmux_ send-keys -t e2e x
wait_for_log ready 2
wait_for_screen "burst over"
# The last 23 lines of the burst, each in its place.
n=19977
for row in $(seq 1 23); do
    expect_row $row "$n ......................................................................"
    n=$((n + 1))
done
expect_row 24 "burst over"

tmux_ send-keys -t e2e x
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
expect_row 24 "burst over"
expect_row 25 "last words"
# The cursor is left after the last words.
expect_cursor 10,24
echo "ok"
