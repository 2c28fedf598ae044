#!/bin/sh
# Text on the terminal from before the program's first console call, the shell's and the
# program's own: every cell a call writes, fills or scrolls into is drawn, even where the
# console already held what it wrote; every other cell keeps what the terminal showed, however
# much of its row the program draws. clrscr clears it all.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

start_pane <<EOF
before() { printf 'shell line one: 0123456789abcdef\nshell line two: 0123456789abcdef\n'; }
run() { "$PROBE" earlier "$WORK/log"; }
EOF
wait_for_log ready
# The scroll comes last.
wait_for_screen "....ted before"

# One cell over the shell's first line.
expect_row 1 "shell line one: 0123*56789abcdef"
expect_colours 1 "shell line one: 0123${E}[97m${E}[44m*${E}[39m${E}[49m56789abcdef"
# Five blanks filled over "shell", then four cells scrolled onto "two:" ('[' and three cells
# no call had reached, blanks to the console).
expect_row 2 "      line[   : 0123456789abcdef"
# The program's own line: the cells the scroll left behind filled with dots, one far right.
expect_row 3 "....ted before the first call           ]"

tmux_ send-keys -t e2e x
wait_for_log cleared
wait_for_screen "cleared"
expect_row 1 "cleared"
expect_row 2 ""
expect_row 3 ""
tmux_ send-keys -t e2e x
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
echo "ok"
