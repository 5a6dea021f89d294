#pragma once
// The system clipboard: Unicode text and pictures.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <type_traits>

#include "platform/base/Exception.h"
#include "platform/base/String.h"

class TGraphic;

KP_DECLARE_EXCEPTION(EClipboardException, Exception)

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
  void SetAsText(StringView text);
  // Puts the picture's clipboard form there, replacing what was on the clipboard.
  void Assign(const TGraphic& graphic);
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
