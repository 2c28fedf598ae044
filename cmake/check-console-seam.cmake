# The seam between the console emulation and the library: the library is written against the
# emulation's public headers, and nothing of the emulation reaches back into the library. Fails
# for every file under CONSOLE_DIR that includes a file of LIBRARY_DIR, by a path into it
# (relative ones included) or by the name of one of its headers that the emulation has no file
# of. Run as
#   cmake -D CONSOLE_DIR=<emulation> -D LIBRARY_DIR=<library> -P check-console-seam.cmake
cmake_minimum_required(VERSION 3.21)

foreach(dir CONSOLE_DIR LIBRARY_DIR)
  if(NOT IS_DIRECTORY "${${dir}}")
    message(FATAL_ERROR "check-console-seam: ${dir} must name a directory, not '${${dir}}'")
  endif()
  get_filename_component(${dir} "${${dir}}" REALPATH)
endforeach()
get_filename_component(library_name "${LIBRARY_DIR}" NAME)

file(GLOB_RECURSE library_headers LIST_DIRECTORIES false "${LIBRARY_DIR}/*.h" "${LIBRARY_DIR}/*.hpp")
set(library_header_names "")
foreach(header IN LISTS library_headers)
  get_filename_component(name "${header}" NAME)
  list(APPEND library_header_names "${name}")
endforeach()

# Whether `path` lies inside `dir`.
function(inside path dir result)
  string(FIND "${path}/" "${dir}/" at)
  if(at EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(violations 0)
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${CONSOLE_DIR}/*")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(source_dir "${source}" DIRECTORY)
  file(RELATIVE_PATH shown "${CONSOLE_DIR}/.." "${source}")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    string(REPLACE "\\" "/" included "${included}")
    get_filename_component(name "${included}" NAME)
    get_filename_component(resolved "${included}" ABSOLUTE BASE_DIR "${source_dir}")
    inside("${resolved}" "${LIBRARY_DIR}" into_library)
    # A header of the emulation's own: beside the file or in one of its include folders.
    set(own FALSE)
    foreach(base "${source_dir}" "${CONSOLE_DIR}/include" "${CONSOLE_DIR}/src")
      get_filename_component(candidate "${included}" ABSOLUTE BASE_DIR "${base}")
      inside("${candidate}" "${CONSOLE_DIR}" in_console)
      if(in_console AND EXISTS "${candidate}")
        set(own TRUE)
      endif()
    endforeach()
    if(into_library OR included MATCHES "(^|/)${library_name}/" OR
       (NOT own AND name IN_LIST library_header_names))
      message(SEND_ERROR "${shown}: includes '${included}', a file of the library (${library_name}/)")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "The console emulation must not include the library: ${violations} include(s) cross the seam")
endif()
