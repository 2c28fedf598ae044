#!/bin/sh
# Runs a Windows program under Wine and exits with its status. Wine's console needs a
# pseudo-terminal, so the program runs in a tmux pane of 80 columns and 25 rows of its own; the
# pane gets no input, so nothing but the program's own records reaches its console input.
# With --gtest_output=xml:FILE among the arguments, the failures in that report are printed
# afterwards, since what the program prints goes to the pane.
set -eu
: "${WINEDEBUG:=-all}"
: "${WINEPREFIX:=${TMPDIR:-/tmp}/conio-wineprefix}"
export WINEDEBUG WINEPREFIX
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
quoted=""
report=""
for arg in "$@"; do
  quoted="$quoted '$(printf '%s' "$arg" | sed "s/'/'\\\\''/g")'"
  case "$arg" in --gtest_output=xml:*) report=${arg#--gtest_output=xml:} ;; esac
done
# A report left by an earlier run must not stand for this one.
[ -z "$report" ] || rm -f "$report"
socket="conio-wine-$$"
status=$(mktemp)
trap 'rm -f "$status"' EXIT
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$PWD" \
  "wine $quoted; echo \$? > '$status'; tmux -L '$socket' wait-for -S finished"
tmux -L "$socket" wait-for finished
tmux -L "$socket" kill-server 2>/dev/null || true
code=$(cat "$status")
if [ -n "$report" ] && [ ! -f "$report" ]; then
  # The program ended before it wrote its report (killed, or it exited in the middle).
  echo "gtest under Wine: no report; status ${code:-none}"
  exit 1
fi
if [ -n "$report" ]; then
  # One line a test case, then the failure messages.
  tests=$(grep -o '<testsuites tests="[0-9]*" failures="[0-9]*"' "$report" | head -1)
  echo "gtest under Wine: $tests"
  awk '/<testcase /{match($0, /name="[^"]*"/); name=substr($0, RSTART+6, RLENGTH-7)}
       /<failure /{print "FAILED: " name; f=1} f{print} /<\/failure>/{f=0}' "$report"
fi
exit "${code:-1}"
