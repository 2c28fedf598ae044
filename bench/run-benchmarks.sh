#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them all: the micro-benchmarks on the
# headless console, then every workload of the library against its ncurses peers in an 80x25
# pseudo-terminal, each printed as a table. Options are passed on to conio-bench
# (--runs N, --quick, --only log|frames|scatter|keys|terms, --screens); the build directory
# is build-bench unless BENCH_BUILD_DIR says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build-bench}
jobs=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 4)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCONIO_BUILD_BENCHMARKS=ON -DCONIO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target conio-micro-bench conio-bench

echo "== In memory: the headless console"
"$build/bench/conio-micro-bench" --benchmark_min_time=0.2
echo
echo "== In an 80x25 pseudo-terminal: the library against ncurses"
"$build/bench/conio-bench" "$@"
