# File lists between windows: 100,000 items written and read next to a plain copy of
# their bytes (portable).
add_executable(kp_filelist_bench ${CMAKE_CURRENT_LIST_DIR}/FileListBench.cpp)
target_link_libraries(kp_filelist_bench PRIVATE kp_core)
