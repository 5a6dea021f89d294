# What the image view needs of the platform: the scrolling control, the image control,
# the input method switch; the loupe (bitmap control and thread, its arithmetic
# portable); the grab cursor and auto-scroll signs in the resources.
list(APPEND KP_CORE_SOURCES
  QdUnits/image/QdLoupeMath.cpp
)
list(APPEND KP_CORE_TESTS
  tests/image/QdLoupeMathTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/ui/ScrollingWinControl.cpp
  platform/ui/ImageControl.cpp
  platform/ui/InputMethod.cpp
  QdUnits/image/QdBmpView.cpp
  QdUnits/image/QdLoupeThread.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/ui/ScrollingWinControlTest.cpp
  tests/platform/ui/ImageControlTest.cpp
  tests/platform/ui/ImageViewResourcesTest.cpp
  tests/platform/ui/InputMethodTest.cpp
  tests/image/QdBmpViewTest.cpp
  tests/image/QdLoupeThreadTest.cpp
  tests/image/QdLoupeViewTest.cpp
)
list(APPEND KP_RESOURCE_FILES
  ${CMAKE_SOURCE_DIR}/resources/imageview.rc
)
if(KP_WINDOWS)
  list(APPEND KP_WIN_DEP_LIBS imm32)
endif()
