#!/bin/sh
# A child started with system() reads the same standard input, through the console's line
# editor, whether it reads at once or waits in select first, and the library's reader takes
# none of its keys; once it has ended, getch takes the next key. Ctrl+C while a child runs
# interrupts the child, not the program that waits for it.
PROBE=$1 WORK=$2 RUNNER=$3
. "$(dirname "$0")/stdin_session.sh"

start_probe child
wait_for_screen "child:"
tmux_ send-keys -t e2e 'hellp' BSpace 'o'
wait_for_screen "child: hello"
tmux_ send-keys -t e2e Enter
wait_for_screen "got hello"
wait_for_log 'status=0'
wait_for_log ready 2
tmux_ send-keys -t e2e z
wait_for_log 'key=122'
wait_for_exit
expect_exit_status 0
expect_row 1 "child: hello"
expect_row 2 "got hello"

# The interrupt goes to the program's whole process group, which here holds the pane's shell
# too: the shell takes it with a trap, so that the pane stays.
start_probe child "trap ':' INT"
wait_for_screen "child:"
tmux_ send-keys -t e2e 'abc'
wait_for_screen "child: abc"
tmux_ send-keys -t e2e C-c
# The shell the child ran in ended by the interrupt (status 2: killed by SIGINT).
wait_for_log 'status=2'
wait_for_log ready 2
tmux_ send-keys -t e2e z
wait_for_log 'key=122'
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back

# A child that waits for its input in select before it reads is given its line as well.
if command -v python3 >/dev/null 2>&1; then
    cat >"$WORK/child.py" <<'PY'
import select, sys
sys.stdout.write("select: ")
sys.stdout.flush()
select.select([0], [], [])
print("selected " + sys.stdin.readline().strip())
PY
    start_probe child "export PROBE_CHILD='python3 $WORK/child.py'"
    wait_for_screen "select:"
    tmux_ send-keys -t e2e 'sun' Enter
    wait_for_screen "selected sun"
    wait_for_log 'status=0'
    expect_row 1 "select: sun"
fi

# A child that makes its standard input raw itself (as a program of this library does) gets
# the characters as they come, though the console is in line mode.
start_probe child "export PROBE_CHILD='modes=\$(stty -g); stty raw -echo; echo raw:; head -c 2 | od -An -c; stty \$modes'"
wait_for_screen "raw:"
tmux_ send-keys -t e2e a b
wait_for_log 'status=0'
[ "$(screen_row 2 | tr -s ' ')" = " a b" ] || fail "the raw child read: $(screen_row 2)"
echo "ok"
