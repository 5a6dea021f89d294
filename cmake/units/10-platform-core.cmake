# platform/: strings, formatting, exceptions, streams, encodings (portable)
list(APPEND KP_CORE_SOURCES
  platform/base/String.cpp
  platform/base/Stream.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/base/StreamTest.cpp
)
