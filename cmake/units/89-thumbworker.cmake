# The list panel's worker (app/GetThumbnailThread) and the per-window queue of calls
# to the GUI thread it reports through (platform/ui/WindowCallQueue).
if(KP_WINDOWS)
  list(APPEND KP_WIN_SOURCES
    platform/ui/WindowCallQueue.cpp
  )
  list(APPEND KP_GUI_TESTS
    tests/platform/ui/WindowCallQueueTest.cpp
  )
  list(APPEND KP_APP_SOURCES
    app/GetThumbnailThread.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/GetThumbnailThreadTest.cpp
  )
endif()
