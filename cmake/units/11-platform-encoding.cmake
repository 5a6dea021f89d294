# platform/: formatting, the clipboard's block bound and text encodings (portable; the code-page backend is the
# system's on Windows and iconv elsewhere)
list(APPEND KP_CORE_SOURCES
  platform/base/Format.cpp
  platform/base/ClipboardBound.cpp
  platform/base/Encoding.cpp
  platform/base/Iso2022Jp.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_CORE_SOURCES platform/base/CodePageWin32.cpp)
else()
  list(APPEND KP_CORE_SOURCES platform/base/CodePageIconv.cpp)
endif()
list(APPEND KP_CORE_TESTS
  tests/platform/base/FormatTest.cpp
  tests/platform/base/EncodingTest.cpp
  tests/platform/base/Iso2022JpTest.cpp
)
list(APPEND KP_WIN_TESTS
  tests/platform/base/CodePageWin32Test.cpp
)
