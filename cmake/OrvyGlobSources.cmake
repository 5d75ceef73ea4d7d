# orvy_glob_sources(<var> [RECURSE] <patterns>...)
#
# Globs source files with CONFIGURE_DEPENDS, like file(GLOB), and closes a gap
# between such globs and AUTOMOC under Ninja: moc's step reruns only when one
# of the CMake list files it saw has changed, so a new Q_OBJECT header picked up
# by a re-glob was never moc'd and the link failed on a missing vtable. The
# glob's result is written to a small list file that is included here, so a
# changed list of sources is a changed list file, and moc runs again.
function(orvy_glob_sources var)
  cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARG_UNPARSED_ARGUMENTS})
  else()
    file(GLOB found CONFIGURE_DEPENDS ${ARG_UNPARSED_ARGUMENTS})
  endif()
  list(SORT found)
  set(record ${CMAKE_CURRENT_BINARY_DIR}/${var}.sources.cmake)
  string(REPLACE ";" "\n# " listing "${found}")
  file(CONFIGURE OUTPUT ${record} CONTENT "# Sources of ${var}, as last globbed:\n# ${listing}\n")
  include(${record})
  set(${var} ${found} PARENT_SCOPE)
endfunction()
