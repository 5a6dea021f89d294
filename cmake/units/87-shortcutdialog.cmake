# The shortcut-key dialog and its working copy of the main window's actions.
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/ConfigShortcut.cpp
    app/QdActList.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/ConfigShortcutTest.cpp
    tests/app/QdActListTest.cpp
  )
endif()
