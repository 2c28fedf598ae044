# Compiles consumer.c with one Windows compiler in every variant (C or C++ standard, the static
# or the shared library's declarations, <windows.h> first or not) with -Wall -Wextra -Wpedantic
# -Werror: a warning from the header fails the variant.
#
# -D COMPILER=... -D LANGUAGE=C|CXX -D SOURCE=... -D INCLUDE_DIR=... -D WORK_DIR=...
if(LANGUAGE STREQUAL "C")
  # No -std: the compiler's default, with the extensions under which it declares the most
  # built-in functions.
  set(standards default -std=c99 -std=gnu99 -std=c11)
  set(language_flag -xc)
else()
  set(standards default -std=c++11 -std=c++17 -std=c++20)
  set(language_flag -xc++)
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")
foreach(standard IN LISTS standards)
  set(standard_flag "")
  if(NOT standard STREQUAL "default")
    set(standard_flag ${standard})
  endif()
  foreach(linkage static CONIO_SHARED)
    foreach(order conio.h WINDOWS_H_FIRST)
      set(defines "")
      if(linkage STREQUAL "CONIO_SHARED")
        list(APPEND defines -DCONIO_SHARED)
      endif()
      if(order STREQUAL "WINDOWS_H_FIRST")
        list(APPEND defines -DWINDOWS_H_FIRST)
      endif()
      execute_process(
        COMMAND "${COMPILER}" ${language_flag} ${standard_flag} ${defines}
                -Wall -Wextra -Wpedantic -Werror -I "${INCLUDE_DIR}" -c "${SOURCE}"
                -o "${WORK_DIR}/consumer.o"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT result EQUAL 0)
        string(APPEND failures "\n${standard} ${linkage} ${order}: does not compile cleanly:\n${out}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${COMPILER}:${failures}")
endif()
