# platform/: formatting and text encodings (portable; the code-page backend is the
# system's on Windows and iconv elsewhere)
list(APPEND KP_CORE_SOURCES
  platform/Format.cpp
  platform/Encoding.cpp
  platform/Iso2022Jp.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_CORE_SOURCES platform/CodePageWin32.cpp)
else()
  list(APPEND KP_CORE_SOURCES platform/CodePageIconv.cpp)
endif()
list(APPEND KP_CORE_TESTS
  tests/platform/FormatTest.cpp
  tests/platform/EncodingTest.cpp
  tests/platform/Iso2022JpTest.cpp
)
list(APPEND KP_WIN_TESTS
  tests/platform/CodePageWin32Test.cpp
)
