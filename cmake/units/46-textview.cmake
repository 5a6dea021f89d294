# The text view control: options, painting, caret, scrolling, keys, mouse and commands
# over the window-free model (Windows)
list(APPEND KP_WIN_SOURCES
  QdUnits/views/QdTextView.cpp
  QdUnits/views/QdTextViewMarks.cpp
  QdUnits/views/QdTextViewPainter.cpp
)
list(APPEND KP_GUI_TESTS
  tests/views/QdTextViewTest.cpp
)
if(KP_WINDOWS)
  # The view switches the input method off for its window.
  list(APPEND KP_WIN_DEP_LIBS imm32)
endif()

if(KP_WINDOWS)
  add_executable(kp_views_demo WIN32 tests/views/ViewsDemo.cpp)
  target_link_libraries(kp_views_demo PRIVATE kp_win)
endif()
