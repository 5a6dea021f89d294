# Forward 16-byte reads of a 1 GiB file: the cached stream against plain ReadFile blocks.
if(KP_WINDOWS)
  add_executable(CachedStreamBench ${CMAKE_CURRENT_SOURCE_DIR}/CachedStreamBench.cpp)
  target_link_libraries(CachedStreamBench PRIVATE kp_win)
endif()
