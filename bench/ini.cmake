# Loading and saving a 1 MiB settings file, next to a plain read and decode and a plain
# write of its bytes.
add_executable(kp_ini_bench ${CMAKE_CURRENT_LIST_DIR}/IniBench.cpp)
target_link_libraries(kp_ini_bench PRIVATE kp_core)
