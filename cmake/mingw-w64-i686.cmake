# Cross-builds for 32-bit Windows with Debian's mingw-w64; tests run under Wine's 32-bit
# support (the wine32 package, from the i386 architecture).
set(CONIO_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
