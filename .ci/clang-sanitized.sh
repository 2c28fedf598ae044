#!/usr/bin/env bash
# One clang build, shared by the sanitizer and fuzz stages: the library, its tests and its fuzz
# targets, all built with AddressSanitizer and UndefinedBehaviorSanitizer (any finding ends the
# process) and with warnings as errors, in build-clang. Run again, it only checks that the build
# is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
((jobs < 2)) && jobs=2
((jobs > 4)) && jobs=4
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# A C program linked by the C driver gets the C++ half of the sanitizer runtime too, which the
# library's C++ inside needs.
linker="$sanitizers -fsanitize-link-c++-runtime"
cmake -S . -B build-clang "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCONIO_WARNINGS_AS_ERRORS=ON -DCONIO_BUILD_FUZZERS=ON \
  "-DCMAKE_C_FLAGS=$sanitizers" "-DCMAKE_CXX_FLAGS=$sanitizers" "-DCMAKE_EXE_LINKER_FLAGS=$linker"
cmake --build build-clang -j "$jobs"
