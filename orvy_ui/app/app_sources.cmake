list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/system_appearance.h ${CMAKE_CURRENT_LIST_DIR}/system_appearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_root.h ${CMAKE_CURRENT_LIST_DIR}/app_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvy_ui_app.h ${CMAKE_CURRENT_LIST_DIR}/orvy_ui_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_tour.h ${CMAKE_CURRENT_LIST_DIR}/startup_tour.cpp)
list(APPEND APP_EXTRA_LIBS Qt6::DBus)
