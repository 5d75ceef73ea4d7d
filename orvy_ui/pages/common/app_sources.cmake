# Pieces every page shares: the scrolling column, the loading / error / empty /
# content switch, the notice, the lazily built card grid, the queue that loads
# pictures a few at a time, the clamped paragraph and the confirmation prompt.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/page_scroll_area.h ${CMAKE_CURRENT_LIST_DIR}/page_scroll_area.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_switcher.h ${CMAKE_CURRENT_LIST_DIR}/status_switcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_slot.h ${CMAKE_CURRENT_LIST_DIR}/notice_slot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_grid.h ${CMAKE_CURRENT_LIST_DIR}/card_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_load_queue.h ${CMAKE_CURRENT_LIST_DIR}/image_load_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clamped_text.h ${CMAKE_CURRENT_LIST_DIR}/clamped_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_confirm_prompt.h ${CMAKE_CURRENT_LIST_DIR}/dialog_confirm_prompt.cpp)
