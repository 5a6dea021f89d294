# The settings file bound to the main window: the table of its keys (portable) and the
# load and save routines over the window and its controls.
list(APPEND KP_CORE_SOURCES
  app/formats/SettingsTable.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/SettingsTableTest.cpp
)
list(APPEND KP_APP_SOURCES
  app/Ini.cpp
)
list(APPEND KP_APP_TESTS
  tests/app/IniBindTest.cpp
)
