#pragma once
// The system clipboard: Unicode text and pictures.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <type_traits>

#include "platform/base/ClipboardBound.h"
#include "platform/base/Exception.h"
#include "platform/base/String.h"

class TGraphic;

class TClipboard {
 public:
  TClipboard();
  ~TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // Open and Close nest, so several formats can go in one opening. Open raises
  // EClipboardException while another program holds the clipboard.
  void Open();
  void Close();

  void Clear();
  String AsText();  // CF_UNICODETEXT, empty when there is none
  // Each of these replaces what the clipboard held. A block above kMaxClipboardBlockBytes
  // is refused with EClipboardException before the clipboard is opened, so what it held
  // stays.
  void SetAsText(StringView text);
  // Puts the picture's clipboard form there.
  void Assign(const TGraphic& graphic);
  // Hands over a global memory block (or a GDI object for CF_BITMAP and CF_PALETTE); it
  // belongs to the clipboard then, or is freed when it cannot get there.
  void SetAsHandle(UINT format, HANDLE data);
  bool HasFormat(UINT format) const;
  int FormatCount() const;

 private:
  struct TWindowDeleter {
    void operator()(HWND wnd) const { DestroyWindow(wnd); }
  };
  void Replace(std::initializer_list<std::pair<UINT, HANDLE>> items);

  std::unique_ptr<std::remove_pointer_t<HWND>, TWindowDeleter> FWindow;
  int FOpenCount = 0;
};

// The clipboard of the GUI thread.
TClipboard& Clipboard();
