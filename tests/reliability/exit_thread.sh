#!/bin/sh
# exit(7) from a second thread while the main thread writes to the console or waits for a key:
# the process ends with status 7, without a crash, and the terminal gets its modes back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

for mode in exit-output exit-getch exit-output exit-getch exit-output exit-getch; do
    start_pane <<PANE
run() { "$PROBE" $mode "$WORK/log"; }
after() { printf '\nafter-exit\n'; }
PANE
    wait_for_log exiting
    wait_for_exit
    expect_exit_status 7
    expect_terminal_handed_back
    wait_for_screen "after-exit"
    grep -q "getch returned" "$WORK/log" && fail "$mode: getch returned into the program during exit"
    stop_server
done
echo "ok"
