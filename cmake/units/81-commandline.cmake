# The program's command line, split as the classic run time does (app/formats/CommandLine).
list(APPEND KP_CORE_SOURCES
  app/formats/CommandLine.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/CommandLineTest.cpp
)
