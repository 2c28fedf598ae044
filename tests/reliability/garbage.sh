#!/bin/sh
# Malformed and random bytes on input: no crash and no stray keys. Sequences the terminal never
# sends for a key are dropped whole; after a storm of random bytes the keys typed next arrive
# exactly as typed.
PROBE=$1 WORK=$2
. "$(dirname "$0")/../e2e/tmux_session.sh"

# Sends raw bytes given as hex pairs, in pieces small enough for one command line.
send_hex() {
    printf '%s\n' "$@" | xargs -n 256 sh -c 'tmux -L "$0" -f /dev/null send-keys -t e2e -H "$@"' "$SOCKET"
}

run_probe keys
wait_for_log ready
# Unknown CSI finals and parameters, an unknown SS3, OSC, DCS and APC strings, mouse and focus
# reports nobody asked for and a paste end with no start, back to back, then a CSI cut short by a
# pause longer than the half second an unfinished sequence is waited for. That pause is part of
# the input, so it is a fixed one (with ample room for a loaded machine).
send_hex 1b 5b 39 39 3b 39 39 7a  1b 5b 3f 31 3b 32 24 79  1b 5b 32 30 30 30 7e \
    1b 4f 5a  1b 5d 30 3b 74 69 74 6c 65 07  1b 50 71 24 1b 5c  1b 5f 61 70 63 1b 5c \
    1b 5b 4d 20 21 21  1b 5b 3c 30 3b 31 30 3b 31 30 4d  1b 5b 49  1b 5b 4f \
    1b 5b 32 30 31 7e  1b 5b 31 3b
sleep 1.2
send_hex 61
wait_for_log "^97$"
[ "$(grep -v -e '^ready' "$WORK/log")" = "97" ] ||
    fail "malformed sequences brought keys: $(grep -v '^ready' "$WORK/log" | tr '\n' ' ')"

# 16 KB of random bytes (the same every run), then a pause (again part of the input) that ends
# any sequence or paste they left open, the end of a paste that is still open, and Up, z, q.
awk 'BEGIN { srand(5); for (i = 0; i < 16384; ++i) printf "%02x\n", int(rand() * 256) }' >"$WORK/random"
send_hex $(cat "$WORK/random")
sleep 1.2
send_hex 1b 5b 32 30 31 7e  1b 5b 41 7a 71
wait_for_log "^113$"
tmux_ send-keys -t e2e F10
wait_for_log done
[ "$(tail -n 4 "$WORK/log" | tr '\n' ' ')" = "224 38 122 113 done " ] ||
    fail "after random bytes, Up z q came as: $(tail -n 4 "$WORK/log" | tr '\n' ' ')"
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
echo "ok"
