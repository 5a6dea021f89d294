#pragma once
// The shell's system image lists, asked for through shell32's export by ordinal 727
// (not declared by every SDK), bound at run time.
#include <windows.h>

namespace SystemImageList {

// E_NOTIMPL when shell32 does not load or lacks the export.
HRESULT SHGetImageList(int AImageList, REFIID ARiid, void** AList);

}  // namespace SystemImageList
