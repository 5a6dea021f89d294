# platform/: shortcut keys (portable), actions and menus built from them (Windows)
list(APPEND KP_CORE_SOURCES
  platform/ui/ShortCut.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/ui/ShortCutTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/ui/Actions.cpp
  platform/ui/Menus.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/ui/ActionsTest.cpp
  tests/platform/ui/MenusTest.cpp
)
