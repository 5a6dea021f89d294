# The tab strip window control, and what it needs of the platform: dragging a control,
# image lists drawn by index, the drop-position markers in the resources.
list(APPEND KP_WIN_SOURCES
  platform/ui/DragControl.cpp
  platform/ui/ImageList.cpp
  QdUnits/controls/QdTabSet.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/ui/DragControlTest.cpp
  tests/platform/ui/ImageListTest.cpp
  tests/controls/QdTabSetTest.cpp
)
list(APPEND KP_RESOURCE_FILES
  ${CMAKE_SOURCE_DIR}/resources/tabset.rc
)

if(KP_WINDOWS)
  # A form with a strip on each edge, for a look at them.
  add_executable(kp_tabset_demo WIN32 tests/controls/TabSetDemo.cpp)
  target_link_libraries(kp_tabset_demo PRIVATE kp_win)
  list(APPEND KP_RESOURCE_USERS kp_tabset_demo)
endif()
