# Where `cmake --install` puts each part, after the GNU install folders:
#   programs a user starts        ${CMAKE_INSTALL_BINDIR}          ORVY_UI, orvy-backend, orvy-source
#   private shared libraries      ${ORVY_INSTALL_LIBRARYDIR}       libApp.so, the web-view plug-in, ...
#                                 (lib/<architecture>/orvy)
#   helper programs               ${ORVY_INSTALL_HELPERDIR}        orvy-model-host
#   data                          ${ORVY_INSTALL_DATADIR}          the sample source, about-credits.json
# The programs find the rest relative to their own folder (common/install_layout),
# and the RPATHs are relative too ($ORIGIN), so the tree can move as a whole.
include(GNUInstallDirs)

# Private libraries go into a folder of their own below the architecture's
# library folder (lib/x86_64-linux-gnu/orvy on Debian, whatever the prefix), where
# the loader's cache has no business: they are reached by RPATH only.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT CMAKE_INSTALL_LIBDIR MATCHES "${CMAKE_LIBRARY_ARCHITECTURE}")
  set(ORVY_INSTALL_LIBRARYDIR "${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE}/orvy")
else()
  set(ORVY_INSTALL_LIBRARYDIR "${CMAKE_INSTALL_LIBDIR}/orvy")
endif()
set(ORVY_INSTALL_HELPERDIR "${CMAKE_INSTALL_LIBEXECDIR}/orvy")
set(ORVY_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/orvy")

# A relative path from one install folder to another (both below the prefix).
function(orvy_relative_install_path out from to)
  file(RELATIVE_PATH relative "/prefix/${from}" "/prefix/${to}")
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

orvy_relative_install_path(ORVY_LIBRARY_DIR_FROM_PROGRAMS ${CMAKE_INSTALL_BINDIR} ${ORVY_INSTALL_LIBRARYDIR})
orvy_relative_install_path(ORVY_HELPER_DIR_FROM_PROGRAMS ${CMAKE_INSTALL_BINDIR} ${ORVY_INSTALL_HELPERDIR})
orvy_relative_install_path(ORVY_DATA_DIR_FROM_PROGRAMS ${CMAKE_INSTALL_BINDIR} ${ORVY_INSTALL_DATADIR})

# Installs targets into one of the folders above, with an RPATH that reaches the
# private libraries from there. Usage: orvy_install(PROGRAMS|LIBRARIES|HELPERS target...)
function(orvy_install kind)
  if(kind STREQUAL "PROGRAMS")
    set(destination ${CMAKE_INSTALL_BINDIR})
  elseif(kind STREQUAL "LIBRARIES")
    set(destination ${ORVY_INSTALL_LIBRARYDIR})
  elseif(kind STREQUAL "HELPERS")
    set(destination ${ORVY_INSTALL_HELPERDIR})
  else()
    message(FATAL_ERROR "orvy_install: unknown kind ${kind}")
  endif()
  orvy_relative_install_path(to_libraries ${destination} ${ORVY_INSTALL_LIBRARYDIR})
  if(to_libraries STREQUAL "")
    set(rpath "$ORIGIN")
  else()
    set(rpath "$ORIGIN/${to_libraries}")
  endif()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
    install(TARGETS ${target}
      RUNTIME DESTINATION ${destination}
      LIBRARY DESTINATION ${destination} NAMELINK_SKIP)
  endforeach()
endfunction()
