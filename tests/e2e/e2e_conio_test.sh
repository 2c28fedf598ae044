#!/bin/sh
# conio-test on a real terminal: the whole session of session.txt typed into a tmux pane of the
# given size, every screen it names read back with its colours, then checked (with the kept
# screens where the size is theirs), with the exit status, the final cursor and the terminal
# handed back.
#
#   e2e_conio_test.sh PROGRAM WORK COLSxROWS PYTHON [KEPT_SCREENS]
PROBE=$1 WORK=$2 SIZE=$3 PYTHON=$4 KEPT=${5:-}
PANE_COLS=${SIZE%x*} PANE_ROWS=${SIZE#*x}
HERE=$(dirname "$0")
. "$HERE/tmux_session.sh"

OLD_TEXT="shell text left from before"

# The pane: some text from before, the terminal's modes around the program, its exit status;
# then, once the screen has been read, a letter printed where the program left the cursor.
start_pane <<EOF
before() { printf '%s\n' '$OLD_TEXT'; }
run() { "$PROBE"; }
finally() {
    while [ ! -e "$WORK/mark" ]; do sleep 0.05; done
    printf Z
    : > "$WORK/marked"
}
EOF

# The screen with its colours, trailing cells included, after a line with the cursor.
capture() {
    printf 'cursor %s\n' "$(tmux_ display-message -p -t e2e '#{cursor_x} #{cursor_y}')"
    tmux_ capture-pane -p -e -N -t e2e
}

# Waits (up to 15 s) until the screen shows the text and has not changed for 100 ms; that
# screen is left in $WORK/settled.
wait_settled() {
    deadline=$(($(date +%s) + 15))
    last="" same=0
    while [ "$(date +%s)" -le "$deadline" ]; do
        shown=$(capture)
        if printf '%s' "$shown" | sed "s/$E\[[0-9;]*m//g" | grep -qF -- "$1"; then
            if [ "$shown" = "$last" ]; then
                same=$((same + 1))
                if [ "$same" -ge 5 ]; then
                    printf '%s\n' "$shown" >"$WORK/settled"
                    return 0
                fi
            else
                same=0
            fi
        fi
        last=$shown
        sleep 0.02
    done
    fail "the screen never showed '$1' and settled"
}

tmux_key() {
    case $1 in
    Esc) echo Escape ;; Backspace) echo BSpace ;; PageUp) echo PPage ;; PageDown) echo NPage ;;
    Insert) echo IC ;; Delete) echo DC ;; *) echo "$1" ;;
    esac
}

# The session: type TEXT, key NAME, wait TEXT, pause MS, snap NAME (the screen the last wait
# settled on).
exec 3<"$HERE/session.txt"
while IFS= read -r line <&3; do
    case $line in '' | '#'*) continue ;; esac
    verb=${line%% *} arg=${line#* }
    case $verb in
    type) tmux_ send-keys -t e2e -l -- "$arg" ;;
    key) tmux_ send-keys -t e2e "$(tmux_key "$arg")" ;;
    wait) wait_settled "$arg" ;;
    pause) sleep "$(echo "$arg" | awk '{ print $1 / 1000 }')" ;;
    snap) cp "$WORK/settled" "$WORK/$arg.screen" ;;
    *) fail "unknown session step: $line" ;;
    esac
done
exec 3<&-

wait_for_exit
wait_settled ""
cp "$WORK/settled" "$WORK/final.screen"
expect_exit_status 0
expect_terminal_handed_back
# The terminal's own state: cursor shown, auto-wrap on, no alternate screen, keypad, mouse,
# insert or origin mode left on.
flags=$(tmux_ display-message -p -t e2e \
    '#{cursor_flag}#{wrap_flag}#{alternate_on}#{keypad_flag}#{keypad_cursor_flag}#{mouse_any_flag}#{insert_flag}#{origin_flag}')
[ "$flags" = "11000000" ] || fail "terminal flags after exit: $flags, not 11000000"
: >"$WORK/mark"
# Without the mark, the screen read next lacks the letter, and the check of the screens says so.
wait_until 100 [ -e "$WORK/marked" ] || true
wait_settled "Z"
cp "$WORK/settled" "$WORK/mark.screen"

"$PYTHON" "$HERE/conio_test_session.py" native "$WORK" "$SIZE" --old-text "$OLD_TEXT" \
    ${KEPT:+--kept "$KEPT"} || fail "the screens are not what conio-test must show"
echo "ok"
