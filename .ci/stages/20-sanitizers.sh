#!/usr/bin/env bash
# The native tests built twice more, each with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding fails the run) and with warnings as errors: by g++, and by clang in the build
# that the fuzz stage reuses.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/sanitized-build.sh

# The library hands the terminal back on a fatal signal only where the signal still has its
# default action; the sanitizers' own handlers of SIGSEGV, SIGBUS and SIGFPE would take its place
# in the tests that send those signals (both runtimes read these flags).
default_actions=handle_segv=0:handle_sigbus=0:handle_sigfpe=0
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:$default_actions
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:$default_actions

echo "== g++ with AddressSanitizer and UndefinedBehaviorSanitizer"
sanitized_build gcc
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== clang with AddressSanitizer and UndefinedBehaviorSanitizer"
sanitized_build clang
ctest --test-dir build-clang --output-on-failure -j "$jobs"
