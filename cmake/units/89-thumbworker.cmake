# The list panel's worker (app/GetThumbnailThread).
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/GetThumbnailThread.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/GetThumbnailThreadTest.cpp
  )
endif()
