# platform/: Windows-only pieces
list(APPEND KP_WIN_SOURCES
  platform/Win32Str.cpp
)
