#include "QdUnits/image/SystemImageList.h"

namespace SystemImageList {

HRESULT SHGetImageList(int AImageList, REFIID ARiid, void** AList) {
  using TFunction = HRESULT(WINAPI*)(int, REFIID, void**);
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  if (!shell) return E_NOTIMPL;
  auto function = reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(727))));
  // The lists stay valid after FreeLibrary: the program links shell32, so it stays loaded.
  const HRESULT result = function ? function(AImageList, ARiid, AList) : E_NOTIMPL;
  FreeLibrary(shell);
  return result;
}

}  // namespace SystemImageList
