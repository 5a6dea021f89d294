# Tests with several program windows, each in a process of its own: the host program
# they start (kp_peer_host, beside kp_app_tests) and the client side that drives it.
if(KP_WINDOWS)
  list(APPEND KP_APP_TESTS
    tests/app/window/FastFolder.cpp
    tests/app/window/PeerHost.cpp
    tests/app/window/PeersProcessTest.cpp
  )
  # Made once the app targets exist; the windows must all run this one executable.
  function(kp_add_peer_host)
    add_executable(kp_peer_host WIN32 tests/app/window/PeerHostMain.cpp resources/app.rc ${KP_RESOURCE_FILES})
    target_link_libraries(kp_peer_host PRIVATE kp_app)
    target_link_options(kp_peer_host PRIVATE -municode)
    set_target_properties(kp_peer_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
    add_dependencies(kp_peer_host kp_button_sheet)
    add_dependencies(kp_app_tests kp_peer_host)
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kp_add_peer_host)
endif()
