# Compiles probe.c with one compiler in every variant (C standard or C++, <libintl.h> before
# or after conio.h, -O0 and -O2), warnings as errors, links it against the library and runs it.
#
# -D COMPILER=... -D LANGUAGE=C|CXX -D SOURCE=... -D INCLUDE_DIR=... -D LIBRARY=...
# -D LINKER=... -D WORK_DIR=... [-D LINK_FLAGS=...]: the build's own link flags, which bring the
# runtime of a library built with sanitizers.
if(LANGUAGE STREQUAL "C")
  set(standards -std=c99 -std=gnu99)
  set(language_flag -xc)
else()
  set(standards -std=c++17 -std=c++20)
  set(language_flag -xc++)
endif()
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
file(MAKE_DIRECTORY "${WORK_DIR}")
# A shared library is found again at run time.
get_filename_component(library_dir "${LIBRARY}" DIRECTORY)
set(failures "")
foreach(standard IN LISTS standards)
  foreach(level -O0 -O2)
    foreach(order after before)
      set(variant "${standard} ${level} libintl.h ${order} conio.h")
      set(defines "")
      if(order STREQUAL "before")
        set(defines -DLIBINTL_FIRST)
      endif()
      set(object "${WORK_DIR}/probe.o")
      set(program "${WORK_DIR}/probe")
      execute_process(
        COMMAND "${COMPILER}" ${language_flag} ${standard} ${level} ${defines}
                -Wall -Wextra -Wpedantic -Werror -I "${INCLUDE_DIR}" -c "${SOURCE}" -o "${object}"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT result EQUAL 0)
        string(APPEND failures "\n${variant}: does not compile cleanly:\n${out}")
        continue()
      endif()
      execute_process(
        COMMAND "${LINKER}" ${link_flags} "${object}" "${LIBRARY}" "-Wl,-rpath,${library_dir}" -pthread
                -o "${program}"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT result EQUAL 0)
        string(APPEND failures "\n${variant}: does not link:\n${out}")
        continue()
      endif()
      execute_process(COMMAND "${program}" RESULT_VARIABLE result
                      OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT result EQUAL 0)
        string(APPEND failures "\n${variant}: a call reached the wrong gettext (exit ${result})")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${COMPILER}:${failures}")
endif()
