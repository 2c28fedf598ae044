#!/bin/sh
# Many size changes, one after another, while the program draws frames that fit the console:
# no crash, and the last frame is drawn right at the size the storm ended with.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

run_probe storm
wait_for_log ready
wait_for_screen "frame"
# Sizes from 10x3 to 129x42, changed without waiting for the program to catch up.
for size in $(awk 'BEGIN { srand(11); for (i = 0; i < 80; ++i) printf "%dx%d\n", 10 + int(rand() * 120), 3 + int(rand() * 40) }'); do
    tmux_ resize-window -t e2e -x "${size%x*}" -y "${size#*x}"
done
resize_pane 70 20
tmux_ send-keys -t e2e q
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
grep -q "^last frame [0-9]* 70x20$" "$WORK/log" || fail "the last frame was not drawn at 70x20"
frame=$(sed -n 's/^last frame \([0-9]*\) .*/\1/p' "$WORK/log")
border="+$(printf '%068d' 0 | tr 0 -)+"
expect_row 1 "$border"
expect_row 20 "$border"
expect_row 11 "$(printf '|%-68s|' "frame $frame 70x20")"
expect_row 2 "$(printf '|%68s|' '')"
echo "ok"
