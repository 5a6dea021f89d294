# Each dialog from its command on the main window to its first complete paint, next to
# an empty form of the same size (Windows only)
if(KP_WINDOWS AND TARGET kp_app)
  add_executable(kp_dialog_bench ${CMAKE_CURRENT_LIST_DIR}/DialogBench.cpp)
  target_link_libraries(kp_dialog_bench PRIVATE kp_app)
  # Under the program's manifest, with its resources, as the program shows them.
  target_sources(kp_dialog_bench PRIVATE ${CMAKE_SOURCE_DIR}/resources/app.rc ${KP_RESOURCE_FILES})
  target_compile_definitions(kp_dialog_bench PRIVATE KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
