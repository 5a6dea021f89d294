# platform/: the picture classes (BMP, GIF, JPEG, JPEG 2000, PNG and TIFF by GDI+,
# EMF and WMF) and their registry. The metafile record checks read file content and
# are portable.
list(APPEND KP_CORE_SOURCES
  platform/pictures/MetafileCheck.cpp
)
list(APPEND KP_CORE_TESTS
  tests/image/MetafileCheckTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/pictures/PictureData.cpp
  platform/pictures/RasterImage.cpp
  platform/pictures/JpegImage.cpp
  platform/pictures/Jp2Image.cpp
  platform/pictures/GdiPlusImage.cpp
  platform/pictures/Metafile.cpp
  platform/pictures/GifDecoder.cpp
  platform/pictures/GifCompositor.cpp
  platform/base/AnimationClock.cpp
  platform/base/BackgroundError.cpp
  platform/pictures/GifTimeline.cpp
  platform/pictures/GifPainter.cpp
  platform/pictures/GifImage.cpp
  platform/pictures/PictureRegistry.cpp
  platform/pictures/Picture.cpp
)
list(APPEND KP_GUI_TESTS
  tests/image/PictureClassesTest.cpp
  tests/image/GifImageTest.cpp
  tests/image/PictureFixtures.cpp
)
