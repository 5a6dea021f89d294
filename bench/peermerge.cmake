# One list of 20,000 files with thumbnails merged from one main window into another,
# next to writing and reading the same payload without windows; time and peak memory
# (Windows only)
if(KP_WINDOWS AND TARGET kp_app)
  add_executable(kp_peermerge_bench ${CMAKE_CURRENT_LIST_DIR}/PeerMergeBench.cpp)
  target_link_libraries(kp_peermerge_bench PRIVATE kp_app psapi)
  target_sources(kp_peermerge_bench PRIVATE ${KP_RESOURCE_FILES})
  target_compile_definitions(kp_peermerge_bench PRIVATE KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
