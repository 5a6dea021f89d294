# The shortcut-key dialog and its working copy of the main window's actions.
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/dialogs/ConfigShortcut.cpp
    app/dialogs/QdActList.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/dialogs/ConfigShortcutTest.cpp
    tests/app/dialogs/QdActListTest.cpp
  )
endif()
