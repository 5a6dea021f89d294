/*
 * Runs the system open dialog from TOpenDialog's settings. Filter text is converted to the
 * NUL-separated system form, and options are mapped to OFN_ flags. The result buffer is split into
 * full paths. For a multiple selection, a hook enlarges the name buffer while the user selects.
 * With ofNoChangeDir, the current directory saved before the dialog is restored afterwards.
 */
#include "platform/ui/OpenDialog.h"

#include <commdlg.h>

#include <algorithm>

namespace {

constexpr size_t kInitialBufferChars = 65536;

// Keeps the name buffer large enough for the whole selection while the user chooses
// (the dialog writes into the record's buffer only when it closes).
struct TSelectionBuffer {
  std::vector<wchar_t> Chars;
};

// The dialog is the hook's child dialog, so the messages go to its parent. For example, a spec of
// 70000 characters and a folder of 40 need 70042, so the buffer grows to 140084 and the record
// points at it before the dialog writes its result.
UINT_PTR CALLBACK GrowBufferHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY) return 0;
  auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
  if (notify->hdr.code != CDN_SELCHANGE) return 0;
  const HWND explorer = GetParent(dialog);
  const LRESULT specChars = SendMessageW(explorer, CDM_GETSPEC, 0, 0);
  const LRESULT folderChars = SendMessageW(explorer, CDM_GETFOLDERPATH, 0, 0);
  // A negative length signals an error, so the buffer is left as it is.
  if (specChars < 0 || folderChars < 0) return 0;
  OPENFILENAMEW* record = notify->lpOFN;
  auto* buffer = reinterpret_cast<TSelectionBuffer*>(record->lCustData);
  const size_t needed = static_cast<size_t>(specChars + folderChars) + 2;
  if (needed > buffer->Chars.size()) {
    buffer->Chars.assign(needed * 2, L'\0');
    record->lpstrFile = buffer->Chars.data();
    record->nMaxFile = static_cast<DWORD>(buffer->Chars.size());
  }
  return 0;
}

}  // namespace

String TOpenDialog::FilterToSystem(const String& filter) {
  // For example, "Text|*.txt" becomes "Text\0*.txt\0\0". An empty filter stays empty, and Execute
  // then passes no filter.
  if (filter.empty()) return {};
  String result = filter;
  std::replace(result.begin(), result.end(), u'|', u'\0');
  result.push_back(u'\0');
  result.push_back(u'\0');
  return result;
}

std::vector<String> TOpenDialog::SplitSelection(const wchar_t* buffer) {
  std::vector<String> parts;
  // The loop stops at the empty string that the double NUL forms, so an empty buffer gives no
  // parts.
  for (const wchar_t* p = buffer; *p; p += std::wcslen(p) + 1) parts.emplace_back(p, p + std::wcslen(p));
  if (parts.size() <= 1) return parts;
  // A folder, then the names chosen in it.
  String folder = parts.front();
  // A root folder such as "C:\" already ends in a backslash, so none is added. For example,
  // "C:\dir", "a.txt", "b.txt" becomes "C:\dir\a.txt" and "C:\dir\b.txt".
  if (folder.back() != u'\\') folder.push_back(u'\\');
  std::vector<String> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
  return files;
}

DWORD TOpenDialog::OptionFlags(TOpenOptions options) {
  static constexpr std::pair<TOpenOption, DWORD> kFlags[] = {
      {ofReadOnly, OFN_READONLY},
      {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
      {ofHideReadOnly, OFN_HIDEREADONLY},
      {ofNoChangeDir, OFN_NOCHANGEDIR},
      {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
      {ofPathMustExist, OFN_PATHMUSTEXIST},
      {ofFileMustExist, OFN_FILEMUSTEXIST},
      {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS},
      {ofEnableSizing, OFN_ENABLESIZING},
      {ofDontAddToRecent, OFN_DONTADDTORECENT},
  };
  DWORD flags = OFN_EXPLORER;
  for (const auto& [option, flag] : kFlags) {
    if (options & option) flags |= flag;
  }
  return flags;
}

bool TOpenDialog::Execute(HWND owner) {
  const String filter = FilterToSystem(FFilter);
  TSelectionBuffer buffer;
  // The buffer is at least one character longer than the initial name, so the copied name stays
  // NUL-terminated.
  buffer.Chars.assign(std::max(kInitialBufferChars, FFileName.size() + 1), L'\0');
  std::copy(FFileName.begin(), FFileName.end(), buffer.Chars.begin());

  OPENFILENAMEW record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = owner;
  record.lpstrFilter = filter.empty() ? nullptr : reinterpret_cast<const wchar_t*>(filter.c_str());
  // A negative index is passed as 0.
  record.nFilterIndex = static_cast<DWORD>(std::max(FFilterIndex, 0));
  record.lpstrFile = buffer.Chars.data();
  record.nMaxFile = static_cast<DWORD>(buffer.Chars.size());
  record.lpstrInitialDir = FInitialDir.empty() ? nullptr : reinterpret_cast<const wchar_t*>(FInitialDir.c_str());
  record.lpstrTitle = FTitle.empty() ? nullptr : reinterpret_cast<const wchar_t*>(FTitle.c_str());
  record.Flags = OptionFlags(FOptions);
  if (FOptions & ofAllowMultiSelect) {
    record.Flags |= OFN_ENABLEHOOK;
    record.lpfnHook = GrowBufferHook;
    // The address of the local buffer reaches the hook through lCustData. It stays valid for the
    // call because GetOpenFileNameW returns before the buffer goes out of scope.
    record.lCustData = reinterpret_cast<LPARAM>(&buffer);
  }
  // Windows' open dialog ignores OFN_NOCHANGEDIR (only the save dialog honours it): the
  // folder the option keeps is put back here.
  String currentDir;
  if (FOptions & ofNoChangeDir) {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    currentDir.assign(needed, u'\0');
    const DWORD length = needed ? GetCurrentDirectoryW(needed, reinterpret_cast<wchar_t*>(currentDir.data())) : 0;
    // A successful call returns a length below needed, because needed includes the terminator. Any
    // other result leaves the string empty, and no directory is restored.
    currentDir.resize(length < needed ? length : 0);
  }
  const BOOL chosen = GetOpenFileNameW(&record);
  if (!currentDir.empty()) SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(currentDir.c_str()));
  if (!chosen) return false;

  FFiles = SplitSelection(record.lpstrFile);
  if (FFiles.empty()) return false;
  FFileName = FFiles.front();
  FFilterIndex = static_cast<int>(record.nFilterIndex);
  return true;
}
