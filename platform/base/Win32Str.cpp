/*
 * Looks up the system message text for a Win32 error code.
 */
#include "platform/base/Win32Str.h"

String SysErrorMessage(DWORD code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  String s = n && buf ? ToString(buf, n) : String();
  // FormatMessageW allocated buf itself, so LocalFree releases it; failure leaves n 0 and an empty
  // result.
  if (buf) LocalFree(buf);
  while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n' || s.back() == u' ')) s.pop_back();
  return s;
}
