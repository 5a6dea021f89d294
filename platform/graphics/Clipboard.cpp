/*
 * Wraps the Win32 clipboard with a nesting counter, so only the outermost Open and Close reach
 * OpenClipboard and CloseClipboard. A hidden message-only window, made on the first opening and
 * destroyed with the object, owns what is set. Every setter builds handles and passes them to
 * Replace, which checks block sizes, opens, empties, hands each handle over and frees any that do
 * not arrive. Clipboard() returns one function-local static instance.
 */
#include "platform/graphics/Clipboard.h"

#include <cstring>

#include "platform/graphics/Graphics.h"
#include "platform/base/Win32Str.h"

namespace {

// These two formats are GDI objects and are freed with DeleteObject; every other handle is a
// global memory block.
bool IsGdiObject(UINT format) { return format == CF_BITMAP || format == CF_PALETTE; }

// Frees clipboard data that did not reach the clipboard.
void FreeData(UINT format, HANDLE data) {
  if (!data) return;
  if (IsGdiObject(format))
    DeleteObject(data);
  else
    GlobalFree(data);
}

}  // namespace

TClipboard::TClipboard() = default;

TClipboard::~TClipboard() {
  // Closes once, however deep the nesting.
  if (FOpenCount > 0) CloseClipboard();
}

void TClipboard::Open() {
  if (FOpenCount == 0) {
    // The owner window makes the data we set stay after EmptyClipboard.
    if (!FWindow) FWindow.reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    // On failure the count is not raised, so no Close must follow.
    if (!OpenClipboard(FWindow.get()))
      throw EClipboardException(u"Cannot open clipboard: " + SysErrorMessage(GetLastError()));
  }
  ++FOpenCount;
}

void TClipboard::Close() {
  // A Close without a matching Open does nothing.
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  EmptyClipboard();
  Close();
}

String TClipboard::AsText() {
  Open();
  String text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
      // GlobalSize may exceed what was written, so the text stops at the first NUL, or at the
      // block's end when there is none.
      size_t units = GlobalSize(data) / sizeof(char16_t);
      text.assign(p, std::char_traits<char16_t>::find(p, units, u'\0') ? std::char_traits<char16_t>::length(p) : units);
      GlobalUnlock(data);
    }
  }
  Close();
  return text;
}

void TClipboard::SetAsText(StringView text) {
  const int64_t bytes = ClipboardTextBytes(static_cast<int64_t>(text.size()));
  // A size above the bound is refused before any memory is taken.
  CheckClipboardBlock(bytes);
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
  if (!data) throw EOutOfResources(u"Out of memory");
  auto* p = static_cast<char16_t*>(GlobalLock(data));
  if (!p) {
    GlobalFree(data);
    throw EOutOfResources(u"Out of memory");
  }
  std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
  p[text.size()] = u'\0';
  GlobalUnlock(data);
  // From here Replace owns the block, whatever happens.
  Replace({{CF_UNICODETEXT, data}});
}

void TClipboard::Assign(const TGraphic& graphic) {
  UINT format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  graphic.SaveToClipboardFormat(format, data, palette);
  // A null palette is skipped by Replace.
  Replace({{format, data}, {CF_PALETTE, palette}});
}

void TClipboard::SetAsHandle(UINT format, HANDLE data) { Replace({{format, data}}); }

// Empties the clipboard and hands it the data; whatever does not get there is freed.
void TClipboard::Replace(std::initializer_list<std::pair<UINT, HANDLE>> items) {
  // If the size check or the opening fails, every handle is freed and the clipboard keeps its
  // contents.
  try {
    // Every block passes here: none may reach Wine's server in a write it cannot make.
    for (const auto& [format, data] : items)
      if (data && !IsGdiObject(format)) CheckClipboardBlock(static_cast<int64_t>(GlobalSize(data)));
    Open();
  } catch (...) {
    for (const auto& [format, data] : items) FreeData(format, data);
    throw;
  }
  // Closes on every way out of Replace, exceptions included.
  struct TCloser {
    TClipboard& Clipboard;
    ~TCloser() { Clipboard.Close(); }
  } closer{*this};
  EmptyClipboard();
  // After the first refused item, that item and all later ones are freed, since they stay ours;
  // earlier ones belong to the clipboard.
  const auto* failed = items.end();
  for (const auto* item = items.begin(); item != items.end(); ++item) {
    if (!item->second) continue;
    if (failed == items.end() && !SetClipboardData(item->first, item->second)) failed = item;
    if (failed != items.end()) FreeData(item->first, item->second);
  }
  if (failed != items.end()) throw EClipboardException(u"Cannot set clipboard data");
}

bool TClipboard::HasFormat(UINT format) const { return IsClipboardFormatAvailable(format) != 0; }

int TClipboard::FormatCount() const { return CountClipboardFormats(); }

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}
