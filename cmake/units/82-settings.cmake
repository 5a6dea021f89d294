# Settings: the INI text format, value forms, shortcut-key entries (portable); the files
# beside the executable, their locked and safe saves, and the actions' shortcut keys.
list(APPEND KP_CORE_SOURCES
  platform/base/IniFile.cpp
  app/formats/IniValues.cpp
  app/formats/ShortCutFile.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/base/IniFileTest.cpp
  tests/app/formats/IniValuesTest.cpp
  tests/app/formats/ShortCutFileTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/settings/IniStore.cpp
    app/settings/ShortCutKeys.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/settings/IniStoreTest.cpp
    tests/app/settings/ShortCutKeysTest.cpp
  )
endif()
