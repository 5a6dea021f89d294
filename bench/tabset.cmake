# Painting the tab strip: 200 tabs on each edge and a hover repaint, next to a plain
# gradient fill of the same area (Windows only; the markers come from the resources)
if(KP_WINDOWS)
  add_executable(kp_tabset_bench ${CMAKE_CURRENT_LIST_DIR}/TabSetBench.cpp)
  target_link_libraries(kp_tabset_bench PRIVATE kp_win)
  target_sources(kp_tabset_bench PRIVATE ${KP_RESOURCE_FILES})
endif()
