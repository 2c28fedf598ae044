# Shared by the end-to-end scenarios: a tmux server of the scenario's own (private socket,
# 80x25 unless PANE_COLS and PANE_ROWS say otherwise, UTF-8), a pane that runs the program
# between two `stty -a`, and checks on what the pane shows. Sourced with PROBE (the probe
# program) and WORK (a fresh directory) set.
set -eu

# The escape character, which starts the colour codes tmux reports.
E=$(printf '\033')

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
# `run_probe MODE [shell redirections]`, with the variables in PROBE_ENV set for it.
run_probe() {
    mode=$1
    shift
    start_pane <<EOF
before() { printf 'shell text left from before\n'; }
run() { env ${PROBE_ENV:-} "$PROBE" $mode "$WORK/log" $*; }
EOF
}

# Sets `launch`, what runs a scenario's program for RUNNER: nothing natively; for `wine` the
# Windows build under Wine, with Wine's own messages off and a prefix made once (the scenario is
# skipped where Wine is not installed).
set_launch() {
    launch=""
    [ "${1:-native}" = wine ] || return 0
    command -v wine >/dev/null 2>&1 || { echo "wine is not installed: skipped"; exit 77; }
    : "${WINEDEBUG:=-all}"
    : "${WINEPREFIX:=${TMPDIR:-/tmp}/conio-wineprefix}"
    export WINEDEBUG WINEPREFIX
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
    launch=wine
}

# Starts a fresh pane, 80x25 or PANE_COLS x PANE_ROWS, whose shell records the terminal's modes,
# runs the scenario's program, records its exit status and the modes again, and stays. What it
# runs comes on standard input as shell functions for the pane: `run` (the program), and where
# the scenario needs them `before` (first of all), `after` (once the modes are recorded again)
# and `finally` (once the status is there for wait_for_exit).
start_pane() {
    rm -f "$WORK/log" "$WORK/status" "$WORK/stty.before" "$WORK/stty.after"
    {
        echo 'before() { :; }; after() { :; }; finally() { :; }'
        cat
        cat <<EOF
before
stty -a > "$WORK/stty.before"
run
echo \$? > "$WORK/status.tmp"
stty -a > "$WORK/stty.after"
after
mv "$WORK/status.tmp" "$WORK/status"
finally
exec sleep 600
EOF
    } >"$WORK/pane.sh"
    LC_ALL=C.UTF-8 TERM=xterm-256color tmux_ new-session -d -x "${PANE_COLS:-80}" \
        -y "${PANE_ROWS:-25}" -s e2e \
        "LC_ALL=C.UTF-8 sh $WORK/pane.sh"
    tmux_ set-option -t e2e status off >/dev/null
}

# Runs the command until it succeeds, for up to TENTHS tenths of a second: `wait_until TENTHS
# COMMAND...`. Its last try comes at the end of that time.
wait_until() {
    wait_tenths=$1
    shift
    until "$@"; do
        [ "$wait_tenths" -gt 0 ] || return 1
        wait_tenths=$((wait_tenths - 1))
        sleep 0.1
    done
}

# Waits (up to 10 s) until the log has `count` lines matching the pattern.
wait_for_log() {
    wait_until 100 log_has "$1" "${2:-1}" || fail "the log never showed '$1' ${2:-1} times"
}
log_has() { [ -f "$WORK/log" ] && [ "$(grep -c -- "$1" "$WORK/log")" -ge "$2" ]; }

# Waits (up to 10 s, or the tenths of a second given) until the program has ended and its shell
# has recorded the terminal's modes again.
wait_for_exit() {
    wait_until "${1:-100}" [ -f "$WORK/status" ] || fail "the probe did not end"
}

# Waits until the pane shows the text (a fixed string) somewhere.
wait_for_screen() {
    wait_until 100 screen_shows "$1" || fail "the screen never showed '$1'"
}
screen_shows() { screen | grep -qF -- "$1"; }

# Resizes the pane and waits until its terminal has the new size (tmux applies it later).
resize_pane() {
    tmux_ resize-window -t e2e -x "$1" -y "$2"
    tty=$(tmux_ display-message -p -t e2e '#{pane_tty}')
    wait_until 100 tty_size_is "$tty" "$2 $1" || fail "the pane never became $1x$2"
}
tty_size_is() { [ "$(stty size <"$1")" = "$2" ]; }

screen() { tmux_ capture-pane -p -t e2e; }
# Row N (1-based) of the screen, with its colours as tmux reports them, captured alone so that
# they start from the default colours. Colour changes after the row's last character show
# nothing (whether tmux reports them depends on how the cells after it were cleared), so they
# are left out.
without_trailing_colours() { sed "s/\(${E}\[[0-9;]*m\)*\$//"; }
screen_row_colours() {
    tmux_ capture-pane -e -p -t e2e -S $(($1 - 1)) -E $(($1 - 1)) | without_trailing_colours
}
screen_row() { screen | sed -n "${1}p"; }
cursor() { tmux_ display-message -p -t e2e '#{cursor_x},#{cursor_y} #{cursor_flag}'; }

# Row N's colours, as screen_row_colours gives them: `expect_colours N TEXT_WITH_CODES`.
expect_colours() {
    got=$(screen_row_colours "$1")
    want=$(printf '%s\n' "$2" | without_trailing_colours)
    [ "$got" = "$want" ] || fail "row $1 colours: $(printf '%s' "$got" | cat -v)"
}

# The cursor is shown, at X,Y (0-based) or anywhere: `expect_cursor X,Y|shown [CASE]`, CASE
# naming the case in the failure.
expect_cursor() {
    at=$(cursor)
    case $1 in
    shown) case $at in *" 1") ;; *) fail "${2:+$2: }the cursor is hidden" ;; esac ;;
    *) [ "$at" = "$1 1" ] || fail "${2:+$2: }cursor at $at, not $1 shown" ;;
    esac
}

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
