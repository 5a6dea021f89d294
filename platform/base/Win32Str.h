#pragma once
// The boundary between String (char16_t) and Win32's wchar_t (16-bit on Windows).
#include <windows.h>

#include "platform/base/String.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

inline const wchar_t* W(const String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline wchar_t* W(String& s) { return reinterpret_cast<wchar_t*>(s.data()); }
inline String ToString(const wchar_t* s) { return s ? String(reinterpret_cast<const char16_t*>(s)) : String(); }
inline String ToString(const wchar_t* s, size_t n) { return String(reinterpret_cast<const char16_t*>(s), n); }

// The system's text for an error code (GetLastError), without the trailing line break.
String SysErrorMessage(DWORD code);
