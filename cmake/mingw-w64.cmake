# Cross-compiling for 64-bit Windows with MinGW-w64 (posix thread flavour).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KP_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KP_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KP_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KP_TRIPLE}-windres)
set(CMAKE_AR ${KP_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KP_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/${KP_TRIPLE} ${CMAKE_CURRENT_LIST_DIR}/../.deps/mingw)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under Wine in the project's prefix, and pass only when their own
# test report says so: under Wine a program can die with exit code 0.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test.sh)
