# The hex view: load to first paint for a 1 MiB and a 64 GiB file; search throughput next
# to a plain read of a 1 GiB file.
if(KP_WINDOWS)
  add_executable(kp_hexview_bench ${CMAKE_CURRENT_LIST_DIR}/HexViewBench.cpp)
  target_link_libraries(kp_hexview_bench PRIVATE kp_win)
endif()
