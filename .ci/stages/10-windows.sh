#!/usr/bin/env bash
# The Windows builds, cross-compiled with mingw-w64 for 64-bit and for 32-bit Windows, each with
# the same tests run under Wine (the 32-bit ones through Wine's 32-bit support).
set -euo pipefail
cd "$(dirname "$0")/../.."
for build in build-win:cmake/mingw-w64.cmake build-win32:cmake/mingw-w64-i686.cmake; do
  dir=${build%%:*} toolchain=${build#*:}
  echo "== $dir ($toolchain)"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCONIO_WARNINGS_AS_ERRORS=ON
  cmake --build "$dir" -j 4
  ctest --test-dir "$dir" --output-on-failure
done
