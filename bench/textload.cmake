# Loading (decoding, splitting, wrapping) of large texts into the text view's model, next
# to the plain decoder
add_executable(kp_textload_bench ${CMAKE_CURRENT_LIST_DIR}/TextLoadBench.cpp)
target_link_libraries(kp_textload_bench PRIVATE kp_core)
if(KP_WINDOWS)
  target_link_libraries(kp_textload_bench PRIVATE psapi)
endif()
