# QdUnits/views/: portable core of the text and binary views
list(APPEND KP_CORE_SOURCES
  QdUnits/views/EastAsianWidthTable.cpp
  QdUnits/views/QdBinaryTextViewUtils.cpp
)
list(APPEND KP_CORE_TESTS
  tests/views/QdBinaryTextViewUtilsTest.cpp
  tests/views/DetectionTest.cpp
)
