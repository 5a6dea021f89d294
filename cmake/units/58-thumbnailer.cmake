# The list panel's thumbnailer: cell arithmetic (portable); the thumbnailer and the
# shell's system image lists (Windows).
list(APPEND KP_CORE_SOURCES
  QdUnits/image/QdThumbnailMath.cpp
)
list(APPEND KP_CORE_TESTS
  tests/image/QdThumbnailMathTest.cpp
)
list(APPEND KP_WIN_SOURCES
  QdUnits/image/SystemImageList.cpp
  QdUnits/image/QdThumbnailer.cpp
)
list(APPEND KP_GUI_TESTS
  tests/image/QdThumbnailerTest.cpp
)
