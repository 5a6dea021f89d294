# The settings file: the table of its keys (portable), the load and save routines of
# the file, and the main window's binding of its controls to those values.
list(APPEND KP_CORE_SOURCES
  app/formats/SettingsTable.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/SettingsTableTest.cpp
)
list(APPEND KP_APP_SOURCES
  app/settings/Ini.cpp
  app/window/MainSettings.cpp
)
list(APPEND KP_APP_TESTS
  tests/app/window/IniBindTest.cpp
  tests/app/settings/HeldSettingsTest.cpp
)
