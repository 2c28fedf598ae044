#!/bin/sh
# Keys typed on a real terminal become the records a Windows console queues for them; the key
# test sees a typed key without taking it; Ctrl+C and Ctrl+Z are keys, not signals; the shell's
# text stays where the program wrote nothing; the terminal's modes are handed back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

run_probe keys
wait_for_log ready
tmux_ send-keys -t e2e k
wait_for_log "kbhit"
tmux_ send-keys -t e2e a A C-d M-x Up S-Up C-Left F1 C-F5 S-F12 Escape
# Esc alone is told from the start of a sequence by the pause after it: the keys after it are
# typed once it has been.
wait_for_log "U 1B 1B 000"
tmux_ send-keys -t e2e Enter Tab BSpace C-c C-z Home DC PPage
tmux_ set-buffer "pa St"
tmux_ paste-buffer -p -t e2e
tmux_ paste-buffer -t e2e
tmux_ send-keys -t e2e F10
wait_for_log done

# One record a line: down/up, virtual-key code, character, control-key state.
cat >"$WORK/expected" <<'RECORDS'
ready
kbhit 1 pending yes
D 4B 6B 000
U 4B 6B 000
D 41 61 000
U 41 61 000
D 10 00 010
D 41 41 010
U 41 41 010
U 10 00 000
D 11 00 008
D 44 04 008
U 44 04 008
U 11 00 000
D 12 00 002
D 58 78 002
U 58 78 002
U 12 00 000
D 26 00 100
U 26 00 100
D 10 00 010
D 26 00 110
U 26 00 110
U 10 00 000
D 11 00 008
D 25 00 108
U 25 00 108
U 11 00 000
D 70 00 000
U 70 00 000
D 11 00 008
D 74 00 008
U 74 00 008
U 11 00 000
D 10 00 010
D 7B 00 010
U 7B 00 010
U 10 00 000
D 1B 1B 000
U 1B 1B 000
D 0D 0D 000
U 0D 0D 000
D 09 09 000
U 09 09 000
D 08 08 000
U 08 08 000
D 11 00 008
D 43 03 008
U 43 03 008
U 11 00 000
D 11 00 008
D 5A 1A 008
U 5A 1A 008
U 11 00 000
D 24 00 100
U 24 00 100
D 2E 00 100
U 2E 00 100
D 21 00 100
U 21 00 100
D 50 70 000
U 50 70 000
D 41 61 000
U 41 61 000
D 20 20 000
U 20 20 000
D 10 00 010
D 53 53 010
U 53 53 010
U 10 00 000
D 54 74 000
U 54 74 000
D 50 70 000
U 50 70 000
D 41 61 000
U 41 61 000
D 20 20 000
U 20 20 000
D 10 00 010
D 53 53 010
U 53 53 010
U 10 00 000
D 54 74 000
U 54 74 000
D 79 00 000
done
RECORDS
diff "$WORK/expected" "$WORK/log" >&2 || fail "the records differ from a Windows console's"

wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
expect_row 1 "shell text left from before"
# The console cursor never moved: the terminal's is left where the probe found it.
expect_cursor 0,1
echo "ok"
