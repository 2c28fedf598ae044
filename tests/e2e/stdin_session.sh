# Shared by the standard-input scenarios: the tmux session, and the probe started natively or,
# with RUNNER `wine`, the Windows build under Wine, whose console gives standard input its own
# cooked and raw input. Sourced with PROBE, WORK and RUNNER set.
. "$(dirname "$0")/tmux_session.sh"

set_launch "$RUNNER"

# Starts the probe in MODE in a fresh pane, with BEFORE (shell commands) run in the pane's
# shell first, and waits until it is ready (Wine starts in seconds).
start_probe() {
    stop_server
    start_pane <<SCRIPT
before() { ${2:-:}; }
run() { cd "$WORK" && $launch "$PROBE" $1 log; }
SCRIPT
    wait_until 300 log_has ready 1 || fail "$1: the probe never got ready"
}
