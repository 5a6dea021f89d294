# QdUnits/image/: portable core of the image view (format recognition, header
# readers, broken-image pre-check)
list(APPEND KP_CORE_SOURCES
  platform/pictures/ImageHeaders.cpp
  QdUnits/image/QdImageViewUtils.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/pictures/ImageHeadersTest.cpp
  tests/image/BrokenImageTest.cpp
)

# Agreement of the header readers with ImageMagick's identify on files it writes.
if(NOT KP_WINDOWS)
  add_executable(kp_image_info tests/image/ImageInfoTool.cpp)
  target_link_libraries(kp_image_info PRIVATE kp_core)
  add_test(NAME kp_image_identify_check
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/image/identify_check.sh $<TARGET_FILE:kp_image_info>)
endif()
