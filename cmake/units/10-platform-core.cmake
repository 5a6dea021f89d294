# platform/: strings, formatting, exceptions, streams, encodings, the worker pool (portable)
list(APPEND KP_CORE_SOURCES
  platform/base/String.cpp
  platform/base/Stream.cpp
  platform/base/WorkerPool.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/base/StreamTest.cpp
  tests/platform/base/WorkerPoolTest.cpp
)
find_package(Threads REQUIRED)
list(APPEND KP_CORE_DEP_LIBS Threads::Threads)
