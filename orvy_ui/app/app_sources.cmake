list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/system_appearance.h ${CMAKE_CURRENT_LIST_DIR}/system_appearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_root.h ${CMAKE_CURRENT_LIST_DIR}/app_root.cpp)
if(EXISTS ${CMAKE_SOURCE_DIR}/orvy_ui/theme/apply_theme.h AND EXISTS ${CMAKE_SOURCE_DIR}/orvy_ui/core/api/api_client.h) # TEMP-GUARD
  list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvy_ui_app.h ${CMAKE_CURRENT_LIST_DIR}/orvy_ui_app.cpp)
endif()
list(APPEND APP_EXTRA_LIBS Qt6::DBus)
