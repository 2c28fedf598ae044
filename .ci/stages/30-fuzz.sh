#!/usr/bin/env bash
# Every fuzz target, built with clang's libFuzzer and the address and undefined-behaviour
# sanitizers, run for a bounded time each; a crash or a sanitizer report fails the stage.
set -euo pipefail
seconds=${CONIO_FUZZ_SECONDS:-60}
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCONIO_BUILD_FUZZERS=ON -DCONIO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j 4
for target in build-fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  corpus=$(mktemp -d)
  name=$(basename "$target")
  # A target's dictionary of input pieces, where it has one: fuzz/NAME.dict.
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" "$corpus" 2>&1 | tail -n 12
  rm -rf "$corpus"
done
