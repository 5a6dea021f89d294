/*
 * Counts the live TGdiPlus objects under one mutex: the first one made starts GDI+ and keeps its
 * token, and the destructor of the last one shuts GDI+ down with that token.
 */
#include "platform/graphics/GdiPlus.h"

#include <mutex>

#include "platform/base/Exception.h"

namespace {

std::mutex gMutex;
int gUsers = 0;
ULONG_PTR gToken = 0;

}  // namespace

TGdiPlus::TGdiPlus() {
  std::lock_guard<std::mutex> guard(gMutex);
  if (gUsers == 0) {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&gToken, &input, nullptr) != Gdiplus::Ok)
      throw EOutOfResources(u"GDI+ cannot start");
  }
  // Reached only after a successful start, so a constructor that throws leaves the count at zero.
  ++gUsers;
}

TGdiPlus::~TGdiPlus() {
  std::lock_guard<std::mutex> guard(gMutex);
  if (--gUsers == 0) Gdiplus::GdiplusShutdown(gToken);
}

bool TGdiPlus::Started() {
  std::lock_guard<std::mutex> guard(gMutex);
  return gUsers > 0;
}
