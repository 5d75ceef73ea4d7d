list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/orvy_window.h ${CMAKE_CURRENT_LIST_DIR}/orvy_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_button.h ${CMAKE_CURRENT_LIST_DIR}/window_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_bar.h ${CMAKE_CURRENT_LIST_DIR}/title_bar.cpp)
