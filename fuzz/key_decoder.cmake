# The key decoder's fuzz target (clang's libFuzzer with the address and undefined-behaviour
# sanitizers). Included by the fuzz targets' CMakeLists.txt when CONIO_BUILD_FUZZERS is on;
# it builds the decoder's own sources, so it needs nothing else of the library.
if(NOT TARGET key_decoder_fuzz)
  add_executable(key_decoder_fuzz
    ${CMAKE_CURRENT_LIST_DIR}/key_decoder_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/console/src/key_decoder.cpp
    ${PROJECT_SOURCE_DIR}/console/src/cp437.cpp
  )
  target_include_directories(key_decoder_fuzz PRIVATE
    ${PROJECT_SOURCE_DIR}/console/include ${PROJECT_SOURCE_DIR}/console/src)
  target_compile_features(key_decoder_fuzz PRIVATE cxx_std_20)
  target_compile_options(key_decoder_fuzz PRIVATE
    -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(key_decoder_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  conio_warnings(key_decoder_fuzz)
endif()
