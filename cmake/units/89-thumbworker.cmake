# The list panel's worker (app/window/GetThumbnailThread).
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/window/GetThumbnailThread.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/window/GetThumbnailThreadTest.cpp
  )
endif()
