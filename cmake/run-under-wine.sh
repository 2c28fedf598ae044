#!/bin/sh
# Runs a Windows program under Wine and exits with its status. Wine's console needs a
# pseudo-terminal, so the program runs inside one of 80 columns and 25 rows.
set -eu
: "${WINEDEBUG:=-all}"
: "${WINEPREFIX:=${TMPDIR:-/tmp}/conio-wineprefix}"
export WINEDEBUG WINEPREFIX
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
quoted=""
for arg in "$@"; do
  quoted="$quoted '$(printf '%s' "$arg" | sed "s/'/'\\\\''/g")'"
done
command="stty rows 25 cols 80; exec wine $quoted"
if [ -t 0 ]; then
  exec script -qec "$command" /dev/null
fi
# At the end of its standard input script types the terminal's end-of-file character, which
# Wine's raw terminal turns into a stray key (Ctrl+Shift+2) in the program's input queue. So
# script reads from a pipe that stays open, and silent, until the program has ended.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/input"
script -qec "$command" /dev/null <"$dir/input" &
pid=$!
exec 3>"$dir/input"
status=0
wait "$pid" || status=$?
exec 3>&-
exit "$status"
