# The language files: the built-in texts and the reading of language files (portable),
# and the language folder, shared texts and language menu of the program.
list(APPEND KP_CORE_SOURCES
  app/formats/LangTable.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/LangTableTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/settings/Lang.cpp
    app/settings/IniNotice.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/settings/LangTest.cpp
  )
endif()
