#pragma once
// The executable's first icon group (the one the shell shows for a program) and an
// icon's pixels, for comparing icons by what they show.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace icon_probe {

struct TIconGroup {
  bool Found = false;
  WORD Id = 0;
  std::wstring Name;  // empty for a group known by its id
  LPCWSTR Resource() const { return Name.empty() ? MAKEINTRESOURCEW(Id) : Name.c_str(); }
};

inline BOOL CALLBACK TakeFirstGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto& group = *reinterpret_cast<TIconGroup*>(param);
  group.Found = true;
  if (IS_INTRESOURCE(name))
    group.Id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
  else
    group.Name = name;
  return FALSE;
}

inline TIconGroup FirstIconGroup() {
  TIconGroup group;
  EnumResourceNamesW(GetModuleHandleW(nullptr), RT_GROUP_ICON, TakeFirstGroup, reinterpret_cast<LONG_PTR>(&group));
  return group;
}

// The icon drawn at size x size over the background colour, row by row.
inline std::vector<COLORREF> IconPixels(HICON icon, int size, COLORREF background = RGB(0xFF, 0x00, 0xFF)) {
  TBitmap bitmap(size, size);
  HDC dc = bitmap.Canvas().Handle();
  HBRUSH brush = CreateSolidBrush(background);
  const RECT all{0, 0, size, size};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels.push_back(GetPixel(dc, x, y));
  return pixels;
}

}  // namespace icon_probe
