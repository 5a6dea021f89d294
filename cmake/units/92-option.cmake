# The option dialog of Tool > Option.
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/dialogs/Option.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/dialogs/OptionTest.cpp
  )
endif()
