# Sourced by the sanitizer and fuzz stages. `sanitized_build gcc` or `sanitized_build clang`
# configures and builds the native tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding ends the process) and with warnings as errors: g++ in build-asan, clang in
# build-clang, which holds the fuzz targets too. Built again, a tree is only checked for being
# up to date. Sets `jobs` for the builds and test runs.
jobs=$(nproc)
((jobs < 2)) && jobs=2
((jobs > 4)) && jobs=4

sanitized_build() {
  local sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  local generator=() dir options=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  case $1 in
  gcc)
    dir=build-asan
    options=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers")
    ;;
  clang)
    # Every program gets the C++ half of the sanitizer runtime and the C++ library it needs,
    # including a C program linked by the C driver: the library's inside is C++.
    dir=build-clang
    options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCONIO_BUILD_FUZZERS=ON
             "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers -fsanitize-link-c++-runtime -lstdc++")
    ;;
  *)
    echo "sanitized_build: gcc or clang, not '$1'" >&2
    return 2
    ;;
  esac
  cmake -S . -B "$dir" "${generator[@]}" -DCONIO_WARNINGS_AS_ERRORS=ON \
    "-DCMAKE_C_FLAGS=$sanitizers" "-DCMAKE_CXX_FLAGS=$sanitizers" "${options[@]}"
  cmake --build "$dir" -j "$jobs"
}
