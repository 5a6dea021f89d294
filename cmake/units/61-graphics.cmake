# Graphics layer (canvas, bitmaps, PNG, GDI+, clipboard) and the drawing helpers.
list(APPEND KP_CORE_SOURCES
  platform/Color.cpp
  platform/ColorMath.cpp
  QdUnits/common/QdDrawMath.cpp
  QdUnits/common/QdTextFit.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/ColorMathTest.cpp
  tests/common/QdDrawMathTest.cpp
  tests/common/QdTextFitTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/Graphics.cpp
  platform/GdiPlus.cpp
  platform/Bitmap.cpp
  platform/Clipboard.cpp
  platform/PngImage.cpp
  QdUnits/common/QdDrawUtils.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/CanvasTest.cpp
  tests/platform/BitmapTest.cpp
  tests/platform/ClipboardTest.cpp
  tests/platform/PngImageTest.cpp
  tests/common/QdDrawUtilsTest.cpp
)
