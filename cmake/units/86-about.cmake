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
    app/About.cpp
    app/ConfigCustomRate.cpp
    app/LangDialogs.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/AboutTest.cpp
    tests/app/ConfigCustomRateTest.cpp
    tests/platform/ui/WindowCapture.cpp
  )
endif()
