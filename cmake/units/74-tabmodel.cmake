# The tab strip's window-free part: tabs, selection, closed-tab history, options, the grid
# of tabs, the visible range and scrolling (portable), and the collection it builds on.
list(APPEND KP_CORE_SOURCES
  platform/base/Collection.cpp
  platform/base/DateTime.cpp
  QdUnits/controls/QdTabLayout.cpp
  QdUnits/controls/QdTabSetModel.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/base/CollectionTest.cpp
  tests/controls/QdTabLayoutTest.cpp
  tests/controls/QdTabSetModelTest.cpp
)
