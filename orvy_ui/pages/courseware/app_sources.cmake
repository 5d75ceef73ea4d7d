# The courseware page, and the course itself compiled into App as resources
# under "courseware/".
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/courseware_page.h ${CMAKE_CURRENT_LIST_DIR}/courseware_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/courseware_toolbar.h ${CMAKE_CURRENT_LIST_DIR}/courseware_toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/courseware_progress_line.h ${CMAKE_CURRENT_LIST_DIR}/courseware_progress_line.cpp)
list(APPEND APP_EXTRA_LIBS orvy_courseware_server)

# The resource list is written from the folder at configure time; the glob
# re-runs on every build, so a new course file needs no change here.
set(COURSEWARE_ASSET_DIR ${PROJECT_SOURCE_DIR}/assets/courseware)
file(GLOB_RECURSE COURSEWARE_ASSETS CONFIGURE_DEPENDS ${COURSEWARE_ASSET_DIR}/*)
if(COURSEWARE_ASSETS)
  set(courseware_qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n")
  foreach(asset IN LISTS COURSEWARE_ASSETS)
    file(RELATIVE_PATH relative ${COURSEWARE_ASSET_DIR} ${asset})
    foreach(text IN ITEMS relative asset)
      string(REPLACE "&" "&amp;" ${text} "${${text}}")
      string(REPLACE "<" "&lt;" ${text} "${${text}}")
      string(REPLACE "\"" "&quot;" ${text} "${${text}}")
    endforeach()
    string(APPEND courseware_qrc "    <file alias=\"courseware/${relative}\">${asset}</file>\n")
  endforeach()
  string(APPEND courseware_qrc "  </qresource>\n</RCC>\n")
  # Written through a scratch file so an unchanged list leaves the .qrc (and
  # the resource build) untouched.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/courseware.qrc.new "${courseware_qrc}")
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/courseware.qrc.new ${CMAKE_CURRENT_BINARY_DIR}/courseware.qrc COPYONLY)
  list(APPEND APP_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/courseware.qrc)
endif()
