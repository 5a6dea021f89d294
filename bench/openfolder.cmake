# A folder of 10,000 and of 100,000 files dropped on the main window up to its first file
# painted, next to a plain listing of the same folder (Windows only)
if(KP_WINDOWS AND TARGET kp_app)
  add_executable(kp_openfolder_bench ${CMAKE_CURRENT_LIST_DIR}/OpenFolderBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/app/window/FastFolder.cpp)
  target_link_libraries(kp_openfolder_bench PRIVATE kp_app)
  target_sources(kp_openfolder_bench PRIVATE ${KP_RESOURCE_FILES})
  target_compile_definitions(kp_openfolder_bench PRIVATE KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
