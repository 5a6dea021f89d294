#pragma once
// GDI+ for the process: the first TGdiPlus object starts it, the last one shuts it down.
// The application holds one for its whole run; GDI+ objects must be gone before it ends.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

class TGdiPlus {
 public:
  TGdiPlus();  // raises EOutOfResources when GDI+ cannot start
  ~TGdiPlus();
  TGdiPlus(const TGdiPlus&) = delete;
  TGdiPlus& operator=(const TGdiPlus&) = delete;

  static bool Started();
};
