/*
 * Lists the desktop's visible, unowned, titled top-level windows with the executable path of each
 * window's process, and tells whether a window belongs to a given program. RefreshProcessList
 * clears the list and hands it to EnumWindows, whose callback EnumTopLevelWindowsProc looks up
 * each window's process path through GetProcessFileName. That path is read by ReadWholePath,
 * driving the module-name function that ModuleFileNameFunction finds once. SameFileName is the one
 * comparison used by filtering, lookup and IsProgramWindow.
 */
#include "app/window/QdProcessList.h"

#include <algorithm>

#include "platform/base/Exception.h"
#include "platform/base/Win32Str.h"

namespace {

// Longest path Windows can hand out, in characters (with its terminator).
constexpr DWORD kMaxPathLength = 32768;

using TGetModuleFileNameExW = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

// Found once: kernel32's own copy (Windows 7 and later), else psapi's, which stays
// loaded for the life of the process.
TGetModuleFileNameExW ModuleFileNameFunction() {
  // The lambda runs once, on the first call; when neither library gives the function, every later
  // path read returns empty.
  static const TGetModuleFileNameExW function = []() -> TGetModuleFileNameExW {
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
      if (FARPROC found = GetProcAddress(kernel, "K32GetModuleFileNameExW"))
        return reinterpret_cast<TGetModuleFileNameExW>(reinterpret_cast<void*>(found));
    if (HMODULE psapi = LoadLibraryW(L"psapi.dll"))
      if (FARPROC found = GetProcAddress(psapi, "GetModuleFileNameExW"))
        return reinterpret_cast<TGetModuleFileNameExW>(reinterpret_cast<void*>(found));
    return nullptr;
  }();
  return function;
}

// Closes the process handle on scope exit, so both returns in GetProcessFileName release it.
class TProcessHandle {
 public:
  explicit TProcessHandle(HANDLE AHandle) : FHandle(AHandle) {}
  ~TProcessHandle() {
    if (FHandle) CloseHandle(FHandle);
  }
  TProcessHandle(const TProcessHandle&) = delete;
  TProcessHandle& operator=(const TProcessHandle&) = delete;
  HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

String ReadModuleFileName(HANDLE AProcess) {
  const TGetModuleFileNameExW getModuleFileName = ModuleFileNameFunction();
  if (!getModuleFileName) return String();
  // A null module asks for the process's main executable rather than one of its DLLs.
  return ReadWholePath(
      [&](wchar_t* ABuffer, DWORD ASize) { return getModuleFileName(AProcess, nullptr, ABuffer, ASize); });
}

bool HasOwner(HWND AWnd) { return GetWindow(AWnd, GW_OWNER) != nullptr; }

}  // namespace

void TQdProcessItem::Assign(const TQdProcessItem& AItem) {
  Handle = AItem.Handle;
  ProcessID = AItem.ProcessID;
  FileName = AItem.FileName;
  Caption = AItem.Caption;
}

TQdProcessItem* TQdProcessList::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  return FItems[static_cast<size_t>(AIndex)].get();
}

int TQdProcessList::Add(std::unique_ptr<TQdProcessItem> AItem) {
  FItems.push_back(std::move(AItem));
  return Count() - 1;
}

void TQdProcessList::Clear() { FItems.clear(); }

void TQdProcessList::FilterByFileName(const String& AFileName, const TQdProcessList& ASource,
                                      TQdProcessList& ADestination) {
  ADestination.Clear();
  // The destination has already been cleared, so an empty name leaves it empty.
  if (AFileName.empty()) return;
  for (const std::unique_ptr<TQdProcessItem>& item : ASource.FItems) {
    if (!SameFileName(item->FileName, AFileName)) continue;
    auto copy = std::make_unique<TQdProcessItem>();
    copy->Assign(*item);
    ADestination.Add(std::move(copy));
  }
}

int TQdProcessList::IndexOfFileName(const String& AFileName) const {
  if (AFileName.empty()) return -1;
  for (int i = 0; i < Count(); ++i)
    if (SameFileName(FItems[static_cast<size_t>(i)]->FileName, AFileName)) return i;
  return -1;
}

String ReadWholePath(const TPathReader& AReader) {
  String buffer;
  // A path that fills the buffer may have been cut (older systems give the size without a
  // terminator, newer ones size - 1): read again with more room.
  for (DWORD size = MAX_PATH + 1;; size = std::min(size * 2, kMaxPathLength)) {
    buffer.assign(size, u'\0');
    const DWORD length = AReader(W(buffer), size);
    if (length == 0) return String();
    // With size 261, a 100-character path returns 100 < 260 and is kept. A 300-character path
    // fills the buffer (260 or 261), so it is read again with 522 and returns 300 < 521. At 32768
    // the result is kept as it is, and min caps it at size - 1.
    if (length < size - 1 || size == kMaxPathLength) {
      buffer.resize(std::min(length, size - 1));
      return buffer;
    }
  }
}

BOOL CALLBACK EnumTopLevelWindowsProc(HWND AWnd, LPARAM ALParam) {
  auto* list = reinterpret_cast<TQdProcessList*>(ALParam);
  if (HasOwner(AWnd) || !IsWindowVisible(AWnd)) return TRUE;
  // One extra character for the terminator; GetWindowTextW cuts a longer title to
  // kMaxCaptionLength.
  wchar_t caption[TQdProcessItem::kMaxCaptionLength + 1] = {};
  const int length = GetWindowTextW(AWnd, caption, TQdProcessItem::kMaxCaptionLength + 1);
  // Zero covers both an empty title and a failed read; either way the window is left out.
  if (length <= 0) return TRUE;
  auto item = std::make_unique<TQdProcessItem>();
  item->Handle = AWnd;
  item->Caption = ToString(caption, static_cast<size_t>(length));
  // When this call fails, ProcessID stays 0, and GetProcessFileName returns empty for 0 without
  // opening anything.
  GetWindowThreadProcessId(AWnd, &item->ProcessID);
  item->FileName = GetProcessFileName(item->ProcessID);
  list->Add(std::move(item));
  return TRUE;
}

void RefreshProcessList(TQdProcessList& AList) {
  AList.Clear();
  EnumWindows(EnumTopLevelWindowsProc, reinterpret_cast<LPARAM>(&AList));
}

String GetProcessFileName(DWORD AProcessId) {
  if (AProcessId == 0) return String();
  // A process that refuses this access yields a null handle and so an empty name.
  TProcessHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, AProcessId));
  if (!process.Get()) return String();
  return ReadModuleFileName(process.Get());
}

const String& OwnProcessFileName() {
  // Read once and kept; the pseudo-handle from GetCurrentProcess needs no closing.
  static const String name = ReadModuleFileName(GetCurrentProcess());
  return name;
}

bool SameFileName(const String& A, const String& B) {
  // Lengths are passed explicitly, so no terminator is needed; TRUE makes the comparison
  // case-insensitive.
  return CompareStringOrdinal(W(A), static_cast<int>(A.size()), W(B), static_cast<int>(B.size()), TRUE) ==
         CSTR_EQUAL;
}

bool IsProgramWindow(HWND AWnd, const String& AExeFileName) {
  if (!AWnd || AExeFileName.empty() || !IsWindow(AWnd)) return false;
  // Having the desktop as parent makes the window top-level; owned windows are also refused.
  if (GetAncestor(AWnd, GA_PARENT) != GetDesktopWindow() || HasOwner(AWnd)) return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(AWnd, &processId);
  return SameFileName(GetProcessFileName(processId), AExeFileName);
}
