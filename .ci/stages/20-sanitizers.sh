#!/usr/bin/env bash
# The native tests built twice more, each with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding fails the run) and with warnings as errors: by g++ in build-asan, and by clang in
# build-clang, which the fuzz stage reuses.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
((jobs < 2)) && jobs=2
((jobs > 4)) && jobs=4
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# The library hands the terminal back on a fatal signal only where the signal still has its
# default action; the sanitizers' own handlers of SIGSEGV, SIGBUS and SIGFPE would take its place
# in the tests that send those signals (both runtimes read these flags).
default_actions=handle_segv=0:handle_sigbus=0:handle_sigfpe=0
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:$default_actions
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:$default_actions

echo "== g++ with AddressSanitizer and UndefinedBehaviorSanitizer"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan "${generator[@]}" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCONIO_WARNINGS_AS_ERRORS=ON "-DCMAKE_C_FLAGS=$sanitizers" "-DCMAKE_CXX_FLAGS=$sanitizers" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== clang with AddressSanitizer and UndefinedBehaviorSanitizer"
bash .ci/clang-sanitized.sh
ctest --test-dir build-clang --output-on-failure -j "$jobs"
