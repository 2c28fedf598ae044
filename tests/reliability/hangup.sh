#!/bin/sh
# The terminal goes away (its pseudo-terminal closed) while getch waits, in a program that
# ignores the hang-up signal: getch returns -1, every later input operation returns at once
# without using the processor, and the program ends normally.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

run_probe hangup
wait_for_log ready
wait_for_screen "waiting for a key"
pid=$(sed -n 's/^ready //p' "$WORK/log")
tmux_ kill-server
wait_for_log done
grep -qx "getch -1" "$WORK/log" || fail "getch did not return -1"
line=$(grep '^failed ' "$WORK/log") || fail "no line on the failed input operations"
case $line in
"failed 3000 of 3000, cgets '', cscanf -1, cpu-ms "*) ;;
*) fail "after the hang-up: $line" ;;
esac
cpu=${line##*cpu-ms }
[ "$cpu" -lt 1000 ] || fail "3000 input operations took $cpu ms of processor time"
gone() { ! kill -0 "$1" 2>/dev/null; }
wait_until 50 gone "$pid" || fail "the program did not end"
echo "ok"
