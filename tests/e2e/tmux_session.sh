# Shared by the end-to-end scenarios: a tmux server of the scenario's own (private socket,
# 80x25 unless PANE_COLS and PANE_ROWS say otherwise, UTF-8), a pane that runs the probe between two `stty -a`, and checks on what the pane
# shows. Sourced with PROBE (the probe program) and WORK (a fresh directory) set.
set -eu

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

SOCKET="conio-e2e"
# The server's socket lives in a short directory of the scenario's own (a socket's path has a
# small limit), so parallel scenarios and a developer's own tmux never meet.
TMUX_TMPDIR=$(mktemp -d /tmp/conio-e2e.XXXXXX)
export TMUX_TMPDIR
unset TMUX
tmux_() { tmux -L "$SOCKET" -f /dev/null "$@"; }
trap 'tmux_ kill-server >/dev/null 2>&1 || true; rm -rf "$TMUX_TMPDIR"' EXIT

# Ends the scenario's tmux server and waits until it has gone: a client started while it is
# still exiting would meet it and fail ("server exited unexpectedly").
stop_server() {
    pid=$(tmux_ display-message -p '#{pid}' 2>/dev/null) || pid=""
    tmux_ kill-server >/dev/null 2>&1 || true
    [ -n "$pid" ] || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    echo "FAIL: the tmux server did not end" >&2
    exit 1
}

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen" >&2
    tmux_ capture-pane -p -t e2e >&2 2>/dev/null || true
    echo "--- log" >&2
    cat "$WORK/log" >&2 2>/dev/null || true
    exit 1
}

# Starts the probe in a fresh pane (80x25, or PANE_COLS x PANE_ROWS):
# `run_probe MODE [shell redirections]`, with the variables in PROBE_ENV set for it. The pane's
# shell records the terminal's modes before and after, and the probe's exit status.
run_probe() {
    mode=$1
    shift
    rm -f "$WORK/log" "$WORK/status" "$WORK/stty.before" "$WORK/stty.after"
    cat >"$WORK/pane.sh" <<EOF
printf 'shell text left from before\n'
stty -a > "$WORK/stty.before"
env ${PROBE_ENV:-} "$PROBE" $mode "$WORK/log" $*
echo \$? > "$WORK/status.tmp"
stty -a > "$WORK/stty.after"
mv "$WORK/status.tmp" "$WORK/status"
exec sleep 600
EOF
    start_pane
}

# Starts $WORK/pane.sh in a fresh pane, 80x25 or PANE_COLS x PANE_ROWS.
start_pane() {
    LC_ALL=C.UTF-8 TERM=xterm-256color tmux_ new-session -d -x "${PANE_COLS:-80}" \
        -y "${PANE_ROWS:-25}" -s e2e \
        "LC_ALL=C.UTF-8 sh $WORK/pane.sh"
    tmux_ set-option -t e2e status off >/dev/null
}

# Waits (up to 10 s) until the log has `count` lines matching the pattern.
wait_for_log() {
    pattern=$1
    count=${2:-1}
    for _ in $(seq 100); do
        if [ -f "$WORK/log" ] && [ "$(grep -c -- "$pattern" "$WORK/log")" -ge "$count" ]; then
            return 0
        fi
        sleep 0.1
    done
    fail "the log never showed '$pattern' $count times"
}

# Waits until the probe has ended and its shell has read the terminal's modes again.
wait_for_exit() {
    for _ in $(seq 100); do
        [ -f "$WORK/status" ] && return 0
        sleep 0.1
    done
    fail "the probe did not end"
}

# Waits until the pane shows the text (a fixed string) somewhere.
wait_for_screen() {
    for _ in $(seq 100); do
        tmux_ capture-pane -p -t e2e | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed '$1'"
}

# Resizes the pane and waits until its terminal has the new size (tmux applies it later).
resize_pane() {
    tmux_ resize-window -t e2e -x "$1" -y "$2"
    tty=$(tmux_ display-message -p -t e2e '#{pane_tty}')
    for _ in $(seq 100); do
        [ "$(stty size <"$tty")" = "$2 $1" ] && return 0
        sleep 0.1
    done
    fail "the pane never became $1x$2"
}

screen() { tmux_ capture-pane -p -t e2e; }
# Row N (1-based) of the screen, with its colours as tmux reports them, captured alone so that
# they start from the default colours. Colour changes after the row's last character show
# nothing (whether tmux reports them depends on how the cells after it were cleared), so they
# are left out.
without_trailing_colours() { sed "s/\($(printf '\033')\[[0-9;]*m\)*\$//"; }
screen_row_colours() {
    tmux_ capture-pane -e -p -t e2e -S $(($1 - 1)) -E $(($1 - 1)) | without_trailing_colours
}
screen_row() { screen | sed -n "${1}p"; }
cursor() { tmux_ display-message -p -t e2e '#{cursor_x},#{cursor_y} #{cursor_flag}'; }

expect_row() {
    row=$(screen_row "$1")
    [ "$row" = "$2" ] || fail "row $1 is '$row', not '$2'"
}

expect_exit_status() {
    status=$(cat "$WORK/status")
    [ "$status" = "$1" ] || fail "exit status $status, not $1"
}

# The terminal got its own modes back (its size may have changed meanwhile).
expect_terminal_handed_back() {
    for f in before after; do
        sed 's/rows [0-9]*; columns [0-9]*; //' "$WORK/stty.$f" >"$WORK/modes.$f"
    done
    diff "$WORK/modes.before" "$WORK/modes.after" >&2 || fail "the terminal's modes were not handed back"
}
