# Edit boxes: the platform's edit and list box over the system classes, the flat edit,
# the key-combination edit and the history edit; their arithmetic is portable.
list(APPEND KP_CORE_SOURCES
  QdUnits/controls/QdEditLayout.cpp
  QdUnits/controls/QdHistoryList.cpp
  QdUnits/controls/QdHotkeyText.cpp
)
list(APPEND KP_CORE_TESTS
  tests/controls/QdEditArithmeticTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/ui/Edit.cpp
  platform/ui/ListBox.cpp
  QdUnits/controls/QdEdit.cpp
  QdUnits/controls/QdHistoryEdit.cpp
  QdUnits/controls/QdHotkey.cpp
)
# Window pictures, keys with real key data and a sure focus, for window tests.
list(APPEND KP_GUI_TESTS
  tests/platform/ui/WindowCapture.cpp
)
if(KP_WINDOWS)
  # Number and key boxes switch the input method off.
  list(APPEND KP_WIN_DEP_LIBS imm32)

  # The edits' window tests run under the program's manifest (common controls 6: the
  # system edit of the program, which draws the cue banner), in an executable of their own.
  add_executable(kp_edit_tests
    tests/platform/ui/GuiTestEnvironment.cpp
    tests/platform/ui/WindowCapture.cpp
    tests/controls/ControlsTestSupport.cpp
    tests/platform/ui/EditTest.cpp
    tests/controls/QdEditTest.cpp
    tests/controls/QdHotkeyTest.cpp
    tests/controls/QdHistoryEditTest.cpp
    tests/controls/QdSpinEditManifestTest.cpp
    tests/controls/EditTests.rc
  )
  target_link_libraries(kp_edit_tests PRIVATE kp_win GTest::gtest_main)
  add_test(NAME kp_edit_tests COMMAND kp_edit_tests)
endif()
