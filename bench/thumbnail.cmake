# A folder of 1,000 pictures thumbnailed by the list panel's worker, next to ImageMagick
# making the same thumbnails, and the message loop's latency meanwhile (Windows only)
if(KP_WINDOWS AND TARGET kp_app)
  add_executable(kp_thumbnail_bench ${CMAKE_CURRENT_LIST_DIR}/ThumbnailBench.cpp)
  target_link_libraries(kp_thumbnail_bench PRIVATE kp_app)
  target_sources(kp_thumbnail_bench PRIVATE ${KP_RESOURCE_FILES})
  target_compile_definitions(kp_thumbnail_bench PRIVATE KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
