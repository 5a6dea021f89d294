# Graphics layer (canvas, bitmaps, PNG, GDI+, clipboard) and the drawing helpers.
list(APPEND KP_CORE_SOURCES
  platform/graphics/Color.cpp
  platform/graphics/ColorMath.cpp
  QdUnits/common/QdDrawMath.cpp
  QdUnits/common/QdTextFit.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/graphics/ColorMathTest.cpp
  tests/common/QdDrawMathTest.cpp
  tests/common/QdTextFitTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/graphics/Graphics.cpp
  platform/graphics/GdiPlus.cpp
  platform/graphics/Bitmap.cpp
  platform/graphics/PixelBitmap.cpp
  platform/graphics/Clipboard.cpp
  platform/graphics/PngImage.cpp
  platform/graphics/PngResource.cpp
  QdUnits/common/QdDrawUtils.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/graphics/CanvasTest.cpp
  tests/platform/graphics/BitmapTest.cpp
  tests/platform/graphics/PixelBitmapTest.cpp
  tests/platform/graphics/ClipboardTest.cpp
  tests/platform/graphics/PngImageTest.cpp
  tests/platform/graphics/PngResourceTest.cpp
  tests/platform/graphics/TestResources.rc
  tests/common/QdDrawUtilsTest.cpp
)
