# Demo windows for a look at the edit boxes with the list grid, and at the image view
# (run by hand, not tests).
if(KP_WINDOWS)
  # Under the program's manifest, as the edits' tests: the system edit then draws the
  # cue banner.
  add_executable(kp_edits_demo WIN32 tests/controls/EditsDemo.cpp tests/controls/EditTests.rc)
  target_link_libraries(kp_edits_demo PRIVATE kp_win)

  # The view's grab cursor and auto-scroll signs come from the resources.
  add_executable(kp_image_demo WIN32 tests/image/ImageViewDemo.cpp)
  target_link_libraries(kp_image_demo PRIVATE kp_win)
  list(APPEND KP_RESOURCE_USERS kp_image_demo)
endif()
