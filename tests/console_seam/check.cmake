# The seam check against small trees of its own: each case is one file of an emulation that
# includes one header, and whether the check must let it through. Run as
#   cmake -D CHECK=<check-console-seam.cmake> -D WORK_DIR=<scratch> -P check.cmake
cmake_minimum_required(VERSION 3.21)

set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/conio/include/conio.h "")
file(WRITE ${tree}/conio/src/library_state.h "")
file(WRITE ${tree}/console/include/wincon_api.h "")
file(WRITE ${tree}/console/src/console.h "")
# A header of the emulation's that shares its name with one of the library's is its own.
file(WRITE ${tree}/console/src/keyboard.h "")
file(WRITE ${tree}/conio/src/keyboard.h "")

# include line | passes
set(cases
  "#include \"console.h\"|yes"
  "#include \"wincon_api.h\"|yes"
  "#include <vector>|yes"
  "#include \"keyboard.h\"|yes"
  "#include \"library_state.h\"|no"
  "#include <conio.h>|no"
  "#include \"conio/include/conio.h\"|no"
  "#include \"../../conio/src/library_state.h\"|no"
  "#include \"../include/../../conio/src/library_state.h\"|no"
  "  #  include \"../../conio/src/keyboard.h\"|no"
  "#include <../conio/include/conio.h>|no"
)

set(failed 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 line)
  list(GET fields 1 expected)
  file(WRITE ${tree}/console/src/probe.cpp "${line}\nint probe;\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -D CONSOLE_DIR=${tree}/console -D LIBRARY_DIR=${tree}/conio -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(result EQUAL 0)
    set(passed yes)
  else()
    set(passed no)
  endif()
  if(NOT passed STREQUAL expected)
    message(SEND_ERROR "'${line}': the check says ${passed}, expected ${expected}\n${errors}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
if(failed GREATER 0)
  message(FATAL_ERROR "${failed} case(s) of the seam check wrong")
endif()
