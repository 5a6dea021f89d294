# QdUnits/views/: Windows-only parts of the text and binary views
list(APPEND KP_WIN_SOURCES
  QdUnits/views/QdCachedFileStream.cpp
)
list(APPEND KP_WIN_TESTS
  tests/views/QdCachedFileStreamTest.cpp
)
list(APPEND KP_WIN_SOURCES
  QdUnits/views/QdFontCellSize.cpp
)
list(APPEND KP_GUI_TESTS
  tests/views/QdFontCellSizeTest.cpp
)
