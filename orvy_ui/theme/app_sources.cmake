# Theme, shared components, controls and icons of the interface.
orvy_glob_sources(ORVY_THEME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
  ${CMAKE_CURRENT_LIST_DIR}/*/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*/*.h)
list(APPEND APP_SOURCES ${ORVY_THEME_SOURCES})

# The material icon font is copied into the build tree and compiled in as a
# resource, with a "name codepoint" table made from the font package's list, so
# the program never needs the system copy at run time.
set(ORVY_ICON_FONT /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
set(ORVY_ICON_NAMES /usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss)
foreach(required ${ORVY_ICON_FONT} ${ORVY_ICON_NAMES})
  if(NOT EXISTS ${required})
    message(FATAL_ERROR "${required} is missing: install fonts-material-design-icons-iconfont (scripts/install-deps.sh)")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVY_ICON_FONT} ${ORVY_ICON_NAMES})

set(ORVY_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/orvy_icons)
configure_file(${ORVY_ICON_FONT} ${ORVY_ICON_DIR}/MaterialIcons-Regular.ttf COPYONLY)
file(STRINGS ${ORVY_ICON_NAMES} ORVY_ICON_LINES REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,?[ \t]*$")
list(JOIN ORVY_ICON_LINES "\n" ORVY_ICON_TABLE)
string(REGEX REPLACE "[ \t]*\"([a-z0-9_]+)\": ([0-9a-f]+),?[ \t]*" "\\1 \\2" ORVY_ICON_TABLE "${ORVY_ICON_TABLE}")
file(WRITE ${ORVY_ICON_DIR}/codepoints.new "${ORVY_ICON_TABLE}\n")
configure_file(${ORVY_ICON_DIR}/codepoints.new ${ORVY_ICON_DIR}/codepoints COPYONLY)
file(WRITE ${ORVY_ICON_DIR}/orvy_icons.qrc.new
  "<RCC>\n  <qresource prefix=\"/orvy/icons\">\n"
  "    <file>MaterialIcons-Regular.ttf</file>\n    <file>codepoints</file>\n"
  "  </qresource>\n</RCC>\n")
configure_file(${ORVY_ICON_DIR}/orvy_icons.qrc.new ${ORVY_ICON_DIR}/orvy_icons.qrc COPYONLY)
list(APPEND APP_SOURCES ${ORVY_ICON_DIR}/orvy_icons.qrc)
