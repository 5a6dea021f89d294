# QdUnits/views/: Windows-only parts of the text and binary views
list(APPEND KP_WIN_SOURCES
  QdUnits/views/QdCachedFileStream.cpp
)
list(APPEND KP_WIN_TESTS
  tests/views/QdCachedFileStreamTest.cpp
)
