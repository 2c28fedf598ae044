#!/usr/bin/env bash
# Fuzzes the key decoder for a minute (clang's libFuzzer, address and undefined-behaviour
# sanitizers): random bytes with random pauses, every record checked. A crash, a sanitizer
# report or a malformed record fails the stage and leaves the input in build-fuzz-decoder/.
set -euo pipefail
build=build-fuzz-decoder
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCONIO_BUILD_FUZZERS=ON -DCONIO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target key_decoder_fuzz -j 4
mkdir -p "$build/corpus"
"$build/fuzz/key_decoder_fuzz" -max_total_time=60 -dict=fuzz/key_decoder.dict \
    -artifact_prefix="$build/" "$build/corpus"
