# The home page: the installed model library and its cards.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/home_view.h ${CMAKE_CURRENT_LIST_DIR}/home_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hero_card.h ${CMAKE_CURRENT_LIST_DIR}/hero_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/section_header.h ${CMAKE_CURRENT_LIST_DIR}/section_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/empty_state.h ${CMAKE_CURRENT_LIST_DIR}/empty_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_grid.h ${CMAKE_CURRENT_LIST_DIR}/model_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_card.h ${CMAKE_CURRENT_LIST_DIR}/model_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_cover.h ${CMAKE_CURRENT_LIST_DIR}/model_cover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_fallback.h ${CMAKE_CURRENT_LIST_DIR}/preview_fallback.cpp)
