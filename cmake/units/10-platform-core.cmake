# platform/: strings, formatting, exceptions, streams, encodings (portable)
list(APPEND KP_CORE_SOURCES
  platform/String.cpp
  platform/Stream.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/StreamTest.cpp
)
