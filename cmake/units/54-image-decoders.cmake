# Portable decoders of BMP, JPEG (libjpeg-turbo) and JPEG 2000 (OpenJPEG) files into
# plain pixels; the picture classes put their pixels into bitmaps. Natively the two
# libraries come from the system, for Windows from the cross-built ones (05-deps).
list(APPEND KP_CORE_SOURCES
  platform/graphics/BmpDecoder.cpp
  platform/graphics/DibPixels.cpp
  platform/pictures/JpegDecoder.cpp
  platform/pictures/Jp2Decoder.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_CORE_DEP_LIBS kp::jpeg kp::openjp2)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KP_IMAGE_CODECS REQUIRED IMPORTED_TARGET libjpeg libopenjp2)
  list(APPEND KP_CORE_DEP_LIBS PkgConfig::KP_IMAGE_CODECS)
endif()
list(APPEND KP_CORE_TESTS
  tests/platform/pictures/CodecFixtures.cpp
  tests/platform/graphics/BmpDecoderTest.cpp
  tests/platform/graphics/DibPixelsTest.cpp
  tests/platform/pictures/JpegDecoderTest.cpp
  tests/platform/pictures/Jp2DecoderTest.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/pictures/CodecFixtures.cpp
)
