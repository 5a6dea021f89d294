# Painting one screen of the text view over a 100 MiB text, with the caret at the top, in
# the middle, at the end and inside two lines of 1 MiB (Windows only)
if(KP_WINDOWS)
  add_executable(kp_textviewpaint_bench ${CMAKE_CURRENT_LIST_DIR}/TextViewPaintBench.cpp)
  target_link_libraries(kp_textviewpaint_bench PRIVATE kp_win)
endif()
