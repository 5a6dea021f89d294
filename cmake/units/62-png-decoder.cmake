# platform/graphics/: the PNG decoder over libpng (portable); natively the system's
# libpng, for Windows the static build of scripts/build-deps.sh.
list(APPEND KP_CORE_SOURCES
  platform/graphics/PngDecoder.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/graphics/PngDecoderTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_CORE_DEP_LIBS kp::png)
else()
  find_package(PNG REQUIRED)
  list(APPEND KP_CORE_DEP_LIBS PNG::PNG)
endif()
