# Cross-builds for Windows with Debian's mingw-w64; tests run under Wine. 64-bit by default;
# cmake/mingw-w64-i686.cmake sets CONIO_MINGW_PROCESSOR to i686 for 32-bit Windows.
if(NOT CONIO_MINGW_PROCESSOR)
  set(CONIO_MINGW_PROCESSOR x86_64)
endif()
set(conio_mingw_triplet ${CONIO_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${CONIO_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${conio_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${conio_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${conio_mingw_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${conio_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# No compiler runtime DLLs to find on Wine's path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh)
