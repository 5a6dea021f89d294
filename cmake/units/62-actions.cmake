# platform/: shortcut keys (portable), actions and menus built from them (Windows)
list(APPEND KP_CORE_SOURCES
  platform/ShortCut.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/ShortCutTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/Actions.cpp
  platform/Menus.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/ActionsTest.cpp
  tests/platform/MenusTest.cpp
)
