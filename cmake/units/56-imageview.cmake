# QdUnits/image/: the image view (portable arithmetic and pixel work; the Windows control).
list(APPEND KP_CORE_SOURCES
  QdUnits/image/QdImageViewMath.cpp
)
list(APPEND KP_CORE_TESTS
  tests/image/QdImageViewMathTest.cpp
)
list(APPEND KP_WIN_SOURCES
  QdUnits/image/QdImageView.cpp
)
list(APPEND KP_GUI_TESTS
  tests/image/QdImageViewTest.cpp
)
# The pixel loops of a rendering run over every pixel of large photos: vectorised.
set_source_files_properties(QdUnits/image/QdImageViewMath.cpp PROPERTIES COMPILE_OPTIONS "-O3")
