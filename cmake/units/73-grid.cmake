# The list grid: the grids' scroll-bar scale and the list grid's key and wheel moves
# (portable), the list grid control (Windows).
list(APPEND KP_CORE_SOURCES
  platform/ui/GridMath.cpp
  QdUnits/controls/QdGridMath.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/ui/GridMathTest.cpp
  tests/controls/QdGridMathTest.cpp
)
list(APPEND KP_WIN_SOURCES
  QdUnits/controls/QdGrid.cpp
)
list(APPEND KP_GUI_TESTS
  tests/controls/QdGridTest.cpp
)
