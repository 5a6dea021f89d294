# Text-or-binary test and character-set detection throughput
add_executable(kp_detection_bench ${CMAKE_CURRENT_LIST_DIR}/DetectionBench.cpp)
target_link_libraries(kp_detection_bench PRIVATE kp_core)
