#include "tests/app/window/FastFolder.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/base/Win32Str.h"

String FolderForCreating(const String& folder) {
  using TUnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(W(folder)) : nullptr;
  if (!name) return folder;
  const int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
  HeapFree(GetProcessHeap(), 0, name);
  // The buffer holds at least one character even if the size query gave 0; trimming at the first
  // nul drops the terminator the conversion wrote.
  wide.resize(wcslen(wide.c_str()));
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return u"\\\\?\\unix" + ToString(wide.c_str());
}
