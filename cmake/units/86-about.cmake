# The version dialog and the zoom-rate dialog with their language texts; what the
# version dialog works out from text is portable.
list(APPEND KP_CORE_SOURCES
  app/formats/AboutText.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/AboutTextTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/dialogs/About.cpp
    app/dialogs/ConfigCustomRate.cpp
    app/dialogs/DialogPlace.cpp
    app/dialogs/LangDialogs.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/dialogs/AboutTest.cpp
    tests/app/dialogs/ConfigCustomRateTest.cpp
    tests/platform/ui/WindowCapture.cpp
  )
endif()
