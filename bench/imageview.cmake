# The image view: a 4000 x 3000 JPEG shown fitted next to decoding it alone; peak memory
# of a 20000 x 20000 PNG shown fitted and turned; a flat GIF against a flat PNG; GIF paints
# against the same pixels as a bitmap with alpha (Windows only)
if(KP_WINDOWS)
  add_executable(kp_imageview_bench ${CMAKE_CURRENT_LIST_DIR}/ImageViewBench.cpp
                 ${CMAKE_SOURCE_DIR}/tests/image/PictureFixtures.cpp
                 ${CMAKE_SOURCE_DIR}/tests/platform/pictures/CodecFixtures.cpp)
  target_link_libraries(kp_imageview_bench PRIVATE kp_win)
  # The view loads its grab cursor and auto-scroll signs from the executable.
  target_sources(kp_imageview_bench PRIVATE ${KP_RESOURCE_FILES})
endif()
