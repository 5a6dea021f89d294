# app/: the lists a window receives from another, their frame checked whole before any
# list is read (portable).
list(APPEND KP_CORE_SOURCES
  app/formats/PeerPayload.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/PeerPayloadTest.cpp
)
