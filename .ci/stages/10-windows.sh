#!/usr/bin/env bash
# The Windows build, cross-compiled with mingw-w64, its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCONIO_WARNINGS_AS_ERRORS=ON
cmake --build build-win -j 4
ctest --test-dir build-win --output-on-failure
