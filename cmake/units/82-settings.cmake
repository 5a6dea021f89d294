# Settings: the INI text format, value forms, shortcut-key entries (portable); the files
# beside the executable, their locked and safe saves, and the actions' shortcut keys.
list(APPEND KP_CORE_SOURCES
  platform/base/IniFile.cpp
  app/IniValues.cpp
  app/ShortCutFile.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/base/IniFileTest.cpp
  tests/app/IniValuesTest.cpp
  tests/app/ShortCutFileTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/IniStore.cpp
    app/ShortCutKeys.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/IniStoreTest.cpp
    tests/app/ShortCutKeysTest.cpp
  )
endif()
