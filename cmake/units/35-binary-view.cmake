# The hex view: its arithmetic, caret moves, search and copy text (portable); the grid
# base and the view control (Windows).
list(APPEND KP_CORE_SOURCES
  QdUnits/views/QdBinaryViewMath.cpp
  QdUnits/views/QdBinaryViewCaret.cpp
  QdUnits/views/QdBinaryViewSearch.cpp
)
list(APPEND KP_CORE_TESTS
  tests/views/QdBinaryViewMathTest.cpp
  tests/views/QdBinaryViewSearchTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/ui/Grid.cpp
  QdUnits/views/QdBinaryView.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/ui/GridTest.cpp
  tests/views/QdBinaryViewTest.cpp
)
