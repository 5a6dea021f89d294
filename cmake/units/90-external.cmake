# A stand-in external program for the window's tests: it records its command line and the
# files dropped on its window. Built beside the window tests, which start it from there.
if(KP_WINDOWS)
  add_executable(kp_recorder WIN32 tests/app/window/RecorderMain.cpp)
  target_link_options(kp_recorder PRIVATE -municode)
  target_link_libraries(kp_recorder PRIVATE shell32)
  set_target_properties(kp_recorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
  function(kp_recorder_beside_tests)
    if(TARGET kp_app_tests)
      add_dependencies(kp_app_tests kp_recorder)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kp_recorder_beside_tests)
endif()
