# app/: what program windows hand each other and other programs: the chunks a large
# file-list payload travels in, the external program's parameters (portable), and the
# program's windows found on the desktop (Windows).
list(APPEND KP_CORE_SOURCES
  app/formats/PeerChunks.cpp
  app/formats/EditorParams.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/PeerChunksTest.cpp
  tests/app/formats/HeapInUseTest.cpp
  tests/app/formats/EditorParamsTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/window/QdProcessList.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/window/QdProcessListTest.cpp
  )
endif()
