# The program's command line, split as the classic run time does (app/CommandLine).
list(APPEND KP_CORE_SOURCES
  app/CommandLine.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/CommandLineTest.cpp
)
