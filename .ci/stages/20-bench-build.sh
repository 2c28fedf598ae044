#!/usr/bin/env bash
# The benchmarks, built (not run) so that they keep compiling: the workloads take a while and
# their figures mean something only on a quiet machine. bench/run-benchmarks.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-bench-ci -DCMAKE_BUILD_TYPE=Release -DCONIO_BUILD_BENCHMARKS=ON \
  -DCONIO_BUILD_TESTS=OFF -DCONIO_BUILD_EXAMPLES=OFF -DCONIO_INSTALL=OFF \
  -DCONIO_WARNINGS_AS_ERRORS=ON
cmake --build build-bench-ci -j 4
