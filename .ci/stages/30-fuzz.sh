#!/usr/bin/env bash
# Every fuzz target, built with clang's libFuzzer and the address and undefined-behaviour
# sanitizers (the sanitizer stage's clang build, reused), run for a bounded time each; a crash
# or a sanitizer report fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/sanitized-build.sh
seconds=${CONIO_FUZZ_SECONDS:-60}
sanitized_build clang
fuzzed=0
for target in build-clang/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  fuzzed=$((fuzzed + 1))
  corpus=$(mktemp -d)
  name=$(basename "$target")
  # A target's dictionary of input pieces, where it has one: fuzz/NAME.dict.
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "fuzzing $name for ${seconds}s"
  status=0
  "$target" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" "$corpus" >"$corpus.log" 2>&1 ||
    status=$?
  if ((status)); then
    tail -n 80 "$corpus.log"
    echo "$name failed with status $status" >&2
    exit "$status"
  fi
  grep -E '^(Done|stat::)' "$corpus.log"
  rm -rf "$corpus" "$corpus.log"
done
# A build that made no fuzz target at all fuzzed nothing: that is no pass.
if ((fuzzed == 0)); then
  echo "no fuzz target was built" >&2
  exit 1
fi
