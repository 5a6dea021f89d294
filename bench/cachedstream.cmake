# Forward 16-byte reads of a 1 GiB file: the cached stream against plain ReadFile blocks.
if(KP_WINDOWS)
  add_executable(kp_cachedstream_bench ${CMAKE_CURRENT_SOURCE_DIR}/CachedStreamBench.cpp)
  target_link_libraries(kp_cachedstream_bench PRIVATE kp_win)
endif()
