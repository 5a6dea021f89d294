# The main window's start to its first painted view of a 1 MiB text, next to the text
# view's own load and paint of it (Windows only)
if(KP_WINDOWS AND TARGET kp_app)
  add_executable(kp_mainform_bench ${CMAKE_CURRENT_LIST_DIR}/MainFormBench.cpp)
  target_link_libraries(kp_mainform_bench PRIVATE kp_app)
  target_sources(kp_mainform_bench PRIVATE ${KP_RESOURCE_FILES})
  target_compile_definitions(kp_mainform_bench PRIVATE KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
