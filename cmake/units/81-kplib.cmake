# The program's helpers and start-up (app/), the open dialog and the PNG image list.
list(APPEND KP_CORE_SOURCES
  app/formats/KPLibText.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/KPLibTextTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_WIN_SOURCES
    platform/ui/OpenDialog.cpp
    platform/graphics/PngImageList.cpp
  )
  list(APPEND KP_WIN_TESTS
    tests/platform/ui/OpenDialogTest.cpp
    tests/platform/graphics/PngImageListTest.cpp
  )
  list(APPEND KP_APP_SOURCES
    app/common/KPLib.cpp
    app/window/Startup.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/common/KPLibTest.cpp
    tests/app/window/StartupTest.cpp
  )
  # The open dialog.
  list(APPEND KP_WIN_DEP_LIBS comdlg32)
endif()
