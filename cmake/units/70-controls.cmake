# QdUnits/controls/: hot-tracking button base, PNG button and popup list, panel and
# splitter, spacer and hint window; the button's layout arithmetic is portable.
list(APPEND KP_CORE_SOURCES
  QdUnits/controls/QdPngButtonLayout.cpp
)
list(APPEND KP_CORE_TESTS
  tests/controls/QdPngButtonLayoutTest.cpp
)
list(APPEND KP_WIN_SOURCES
  QdUnits/controls/QdHintWindow.cpp
  QdUnits/controls/QdHotTrackButton.cpp
  QdUnits/controls/QdPanel.cpp
  QdUnits/controls/QdPngButton.cpp
  QdUnits/controls/QdPopupMenu.cpp
  QdUnits/controls/QdSpacer.cpp
  QdUnits/controls/QdSplitter.cpp
)
list(APPEND KP_GUI_TESTS
  tests/controls/ControlsTestSupport.cpp
  tests/controls/QdHintWindowTest.cpp
  tests/controls/QdPanelTest.cpp
  tests/controls/QdPngButtonTest.cpp
  tests/controls/QdPopupMenuTest.cpp
  tests/controls/QdSpacerTest.cpp
  tests/controls/QdSplitterTest.cpp
)

if(KP_WINDOWS)
  add_executable(kp_controls_demo WIN32 tests/controls/ControlsDemo.cpp)
  target_link_libraries(kp_controls_demo PRIVATE kp_win)
endif()
