#!/bin/sh
# A program mixing getch with scanf and std::cin: keys typed ahead, all at once, reach each
# reader in the order typed; the prompts printed before each read come before its echo.
PROBE=$1 WORK=$2 RUNNER=$3
. "$(dirname "$0")/stdin_session.sh"

start_probe mixed
tmux_ send-keys -t e2e a 42 Enter w hello Enter a 7 Enter q
wait_for_exit
expect_exit_status 0
tr -d '\r' <"$WORK/log" | grep -x 'key=.*\|number=.*\|word=.*' | tr '\n' ' ' >"$WORK/read"
[ "$(cat "$WORK/read")" = "key=a number=42 key=w word=hello key=a number=7 key=q " ] ||
    fail "read in this order: $(cat "$WORK/read")"
expect_row 2 "number? 42"
expect_row 3 "word? hello"
expect_row 4 "number? 7"
expect_terminal_handed_back
echo "ok"
