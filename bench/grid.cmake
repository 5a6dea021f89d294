# The list grid: a key move and its repaint in a 1,000,000-row grid next to a 100-row one
# (Windows only).
if(KP_WINDOWS)
  add_executable(kp_grid_bench ${CMAKE_CURRENT_LIST_DIR}/GridBench.cpp)
  target_link_libraries(kp_grid_bench PRIVATE kp_win)
endif()
