if(EXISTS ${CMAKE_SOURCE_DIR}/orvy_ui/theme/apply_theme.h AND EXISTS ${CMAKE_SOURCE_DIR}/orvy_ui/core/api/api_client.h) # TEMP-GUARD until the theme and the backend client are in the tree
file(GLOB ORVY_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
list(APPEND APP_SOURCES ${ORVY_SHELL_SOURCES})
endif()
