# A folder of 20,000 files with thumbnails merged from one program process into another
# (the peer host the window tests start), next to writing and reading the same payload
# in one process; time and peak memory. Also reading lists of thumbnails of growing
# length, each in a fresh process (Windows only)
if(KP_WINDOWS AND TARGET kp_app)
  add_executable(kp_peermerge_bench ${CMAKE_CURRENT_LIST_DIR}/PeerMergeBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/app/window/FastFolder.cpp
    ${CMAKE_SOURCE_DIR}/tests/app/window/PeerHost.cpp)
  target_link_libraries(kp_peermerge_bench PRIVATE kp_app psapi shell32)
  # Beside the peer host and its button sheet, where the host client looks for them.
  set_target_properties(kp_peermerge_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
  add_dependencies(kp_peermerge_bench kp_peer_host kp_button_sheet)
endif()
