# platform/: Windows-only pieces
list(APPEND KP_WIN_SOURCES
  platform/base/Win32Str.cpp
)
