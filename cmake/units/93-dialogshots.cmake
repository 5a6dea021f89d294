# The dialogs opened by the main window's commands: their texts measured, and pictures
# of them saved for a person to look at.
if(KP_WINDOWS)
  list(APPEND KP_APP_TESTS
    tests/app/dialogs/DialogShotsTest.cpp
  )
endif()
