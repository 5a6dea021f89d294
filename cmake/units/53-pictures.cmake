# platform/: the picture classes (BMP, GIF, JPEG, JPEG 2000, PNG and TIFF by GDI+,
# EMF and WMF) and their registry. The metafile record checks read file content and
# are portable.
list(APPEND KP_CORE_SOURCES
  platform/MetafileCheck.cpp
)
list(APPEND KP_CORE_TESTS
  tests/image/MetafileCheckTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/PictureData.cpp
  platform/RasterImage.cpp
  platform/JpegImage.cpp
  platform/Jp2Image.cpp
  platform/GdiPlusImage.cpp
  platform/Metafile.cpp
  platform/GifDecoder.cpp
  platform/GifCompositor.cpp
  platform/AnimationClock.cpp
  platform/GifTimeline.cpp
  platform/GifPainter.cpp
  platform/GifImage.cpp
  platform/PictureRegistry.cpp
  platform/Picture.cpp
)
list(APPEND KP_GUI_TESTS
  tests/image/PictureClassesTest.cpp
  tests/image/GifImageTest.cpp
  tests/image/PictureFixtures.cpp
)
