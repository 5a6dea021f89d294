# app/: the file lists of the tabs. The bytes they travel in between windows and the
# path arithmetic are portable; the lists themselves use the file system and pictures.
list(APPEND KP_CORE_SOURCES
  app/formats/FileListStream.cpp
  app/formats/FileListPaths.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/FileListStreamTest.cpp
)
# The app library is defined in app/, so its sources are named from the project root.
list(APPEND KP_APP_SOURCES
  ${CMAKE_SOURCE_DIR}/app/window/QdFileList.cpp
)
list(APPEND KP_APP_TESTS
  ${CMAKE_SOURCE_DIR}/tests/app/window/QdFileListTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/window/FileListFreshProcessTest.cpp
)
