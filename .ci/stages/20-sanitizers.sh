#!/usr/bin/env bash
# The native tests built twice more, each in a build dir of its own and with warnings as errors:
# by g++ with AddressSanitizer and UndefinedBehaviorSanitizer (any finding fails the run), and
# by clang.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
((jobs < 2)) && jobs=2
((jobs > 4)) && jobs=4
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== g++ with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan "${generator[@]}" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCONIO_WARNINGS_AS_ERRORS=ON "-DCMAKE_C_FLAGS=$sanitizers" "-DCMAKE_CXX_FLAGS=$sanitizers" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== clang"
cmake -S . -B build-clang "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCONIO_WARNINGS_AS_ERRORS=ON
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang --output-on-failure -j "$jobs"
