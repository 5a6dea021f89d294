# What the dialogs are built from: the standard controls (button, check box, radio
# button, group box, drop-down list, memo, label), the page control, the colour and font
# dialogs; and the program's version resource with its reader (the reader of the block's
# bytes is portable).
configure_file(${CMAKE_SOURCE_DIR}/resources/version.rc.in ${CMAKE_BINARY_DIR}/generated/version.rc @ONLY)

list(APPEND KP_CORE_SOURCES
  app/formats/VersionBlock.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/VersionBlockTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/ui/StdCtrls.cpp
  platform/ui/PageControl.cpp
  platform/ui/Dialogs.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/ui/StdCtrlsTest.cpp
)
list(APPEND KP_APP_SOURCES
  app/dialogs/QdVersionInfo.cpp
)
list(APPEND KP_APP_TESTS
  tests/app/dialogs/QdVersionInfoTest.cpp
)
list(APPEND KP_RESOURCE_FILES
  ${CMAKE_BINARY_DIR}/generated/version.rc
)
if(KP_WINDOWS)
  list(APPEND KP_WIN_DEP_LIBS comdlg32)
endif()
