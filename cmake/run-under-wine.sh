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
exec script -qec "stty rows 25 cols 80; exec wine $quoted" /dev/null
