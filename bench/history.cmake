# The find box's drop-down refined and filled from 100,000 entries, next to the same
# comparisons in a bare loop (Windows only).
if(KP_WINDOWS)
  add_executable(kp_history_bench ${CMAKE_CURRENT_LIST_DIR}/HistoryBench.cpp)
  target_link_libraries(kp_history_bench PRIVATE kp_win)
endif()
