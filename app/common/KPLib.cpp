/*
 * Wraps the Win32 calls the program needs behind small functions, with process-wide hooks (a
 * caption source, an application-window filter, a test answerer, a version query) held in globals
 * of this unit. ShowMessageBox ties several of these together: it installs the filter, then either
 * asks the answerer or shows MessageBoxW, centred on its owner by a one-shot CBT hook of the
 * calling thread. The message pumps share ProcessOneMessage, which routes key messages to their
 * controls first and re-posts WM_QUIT so the outer loop still ends. GetSysIconIndex keeps a sorted
 * TSysIconCache, so each extension or folder asks the shell once.
 */
#include "app/common/KPLib.h"

#include <shellapi.h>

#include <cstring>
#include <utility>

#include "QdUnits/controls/QdPngButton.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "platform/base/Exception.h"
#include "platform/base/FileMode.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/PngImageList.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/Thread.h"
#include "platform/ui/WinControl.h"

namespace {

TMsgDialogCaptionFunc gCaptionFunc;
TApplication::TMainWindowHook gMessageBoxAppHook;
TMessageBoxAnswerer gAnswerer;
TWindowsVersionQuery gVersionQuery;

// ---------------------------------------------------------------------------
// Message box

UINT MessageBoxButtons(TMsgDlgButtons buttons) {
  // Order matters: any mix with Abort, or Retry together with Ignore, is the three-button box
  // before the Yes and Retry cases are tried; for example mbOK | mbCancel reaches MB_OKCANCEL.
  if ((buttons & mbAbort) || ((buttons & mbRetry) && (buttons & mbIgnore))) return MB_ABORTRETRYIGNORE;
  if (buttons & mbYes) return (buttons & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  if (buttons & mbRetry) return MB_RETRYCANCEL;
  if (buttons & mbCancel) return MB_OKCANCEL;
  return MB_OK;
}

UINT MessageBoxIcon(TMsgDlgType dlgType) {
  switch (dlgType) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONERROR;
    case mtInformation: return MB_ICONINFORMATION;
    case mtConfirmation: return MB_ICONQUESTION;
    case mtCustom: break;
  }
  // mtCustom and any other value show no icon.
  return 0;
}

// The box is a system window made inside MessageBoxW: a CBT hook of this thread moves
// it over the centre of its owner when it is first activated.
thread_local HWND tCentreOn = nullptr;
thread_local HHOOK tCentreHook = nullptr;

LRESULT CALLBACK CentreBoxProc(int code, WPARAM wParam, LPARAM lParam) {
  // The hook is read before it is cleared, because CallNextHookEx below still needs it.
  const HHOOK hook = tCentreHook;
  if (code == HCBT_ACTIVATE && hook) {
    // Clearing the global first keeps ShowMessageBox from unhooking a second time; the hook
    // removes itself on the first activation.
    tCentreHook = nullptr;
    UnhookWindowsHookEx(hook);
    const HWND box = reinterpret_cast<HWND>(wParam);
    RECT boxRect, ownerRect;
    if (tCentreOn && GetWindowRect(box, &boxRect) && GetWindowRect(tCentreOn, &ownerRect)) {
      const int width = boxRect.right - boxRect.left;
      const int height = boxRect.bottom - boxRect.top;
      // The box is centred on its owner's window: with the owner spanning 100 to 500 and the box
      // 200 wide, left = 100 + (400 - 200) / 2 = 200.
      const int left = ownerRect.left + ((ownerRect.right - ownerRect.left) - width) / 2;
      const int top = ownerRect.top + ((ownerRect.bottom - ownerRect.top) - height) / 2;
      SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Returning 0 lets the activation go ahead.
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

// The owner's form; without one the main form, so the box stays modal to the program.
HWND OwnerWindow(TComponent* owner) {
  // The owner chain is walked upwards to the first control that has a parent form.
  for (TComponent* c = owner; c; c = c->Owner()) {
    if (auto* control = dynamic_cast<TControl*>(c)) {
      if (TCustomForm* form = GetParentForm(control)) return form->Handle();
    }
  }
  TCustomForm* mainForm = Application().MainForm();
  // A hidden or not-yet-created main form is not used as owner; null then leaves the box unowned
  // and uncentred.
  if (mainForm && mainForm->HandleAllocated() && IsWindowVisible(mainForm->Handle())) return mainForm->Handle();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Message pumps

constexpr UINT kPeekFilter = PM_REMOVE | (0xBFu << 16);

// Handles queued messages until none is left, stop says so or WM_QUIT came; true for
// WM_QUIT.
bool PumpMessages(const std::function<bool()>& stop) {
  MSG msg;
  for (;;) {
    // Reset so that a stale value is not mistaken for WM_QUIT when nothing was queued.
    msg.message = 0;
    // True only when the message just taken was WM_QUIT; an empty queue gives false.
    if (!ProcessOneMessage(msg)) return msg.message == WM_QUIT;
    if (stop && stop()) return false;
  }
}

bool IsLibraryWindow(HWND window) {
  // The window was made by this executable's module, as the library's own windows are.
  return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) == GetModuleHandleW(nullptr);
}

String ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // GetModuleFileNameW returns the full buffer size when it had to truncate, so the buffer
    // doubles (260, 520, ...) until the path fits.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return ExtractFileDir(String(path.begin(), path.end()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Message box

void SetMsgDialogCaptionFunc(TMsgDialogCaptionFunc func) { gCaptionFunc = std::move(func); }

String MessageBoxCaption() {
  String caption = gCaptionFunc ? gCaptionFunc() : String();
  // A caption source that is unset, or that returns an empty caption, falls back to the built-in
  // caption.
  return caption.empty() ? String(u"KolaPeek2 [Information]") : caption;
}

void SetMessageBoxAppHook(TApplication::TMainWindowHook hook) { gMessageBoxAppHook = std::move(hook); }

TMessageBoxAnswerer SetMessageBoxAnswerer(TMessageBoxAnswerer answerer) {
  return std::exchange(gAnswerer, std::move(answerer));
}

TModalResult ShowMessageBox(const String& text, TMsgDlgType dlgType, TMsgDlgButtons buttons, TComponent* owner) {
  const String caption = MessageBoxCaption();

  // The main window's filter stays installed exactly as long as the box is open.
  struct HookGuard {
    int Id = -1;
    // The destructor runs on every return, including the answerer's and exceptions, so the filter
    // never outlives the box.
    ~HookGuard() {
      if (Id >= 0) Application().UnhookMainWindow(Id);
    }
  } hookGuard;
  if (gMessageBoxAppHook) hookGuard.Id = Application().HookMainWindow(gMessageBoxAppHook);

  // The answerer sees the same caption the box would have had, and the filter is installed
  // meanwhile.
  if (gAnswerer) return gAnswerer(text, dlgType, buttons, caption);

  const HWND ownerWindow = OwnerWindow(owner);
  tCentreOn = ownerWindow;
  // Without an owner there is nothing to centre on, so no hook is set.
  tCentreHook = ownerWindow ? SetWindowsHookExW(WH_CBT, CentreBoxProc, nullptr, GetCurrentThreadId()) : nullptr;
  const int result =
      MessageBoxW(ownerWindow, W(text), W(caption), MessageBoxButtons(buttons) | MessageBoxIcon(dlgType));
  // The box may close without ever being activated; the hook is removed here then.
  if (tCentreHook) UnhookWindowsHookEx(std::exchange(tCentreHook, nullptr));
  tCentreOn = nullptr;
  // MessageBoxW returns 0 when it fails, which is reported as a cancel.
  return result == 0 ? mrCancel : result;
}

// ---------------------------------------------------------------------------
// Windows version

TWindowsVersionQuery SetWindowsVersionQuery(TWindowsVersionQuery query) {
  return std::exchange(gVersionQuery, std::move(query));
}

TWindowsVersion GetWindowsVersion() {
  if (gVersionQuery) return gVersionQuery();
  return WindowsVersion();
}

bool CheckWindowsVersion(int major, int minor) {
  const TWindowsVersion version = GetWindowsVersion();
  // Major first, then minor: 6.1 passes a 5.1 test on its major, while 5.0 fails it on its minor.
  if (version.Major > major || (version.Major == major && version.Minor >= minor)) return true;
  ShowMessageBox(u"KolaPeek2 needs Windows XP or later.", mtWarning, mbOK, nullptr);
  // The application is told to end, and the false result lets the caller stop its own start-up.
  Application().Terminate();
  return false;
}

// ---------------------------------------------------------------------------
// Files and the shell

bool FileExists(const String& path) {
  const DWORD attributes = GetFileAttributesW(W(path));
  // A failed query, such as a missing path, counts as no file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(const String& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(W(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  // A link: its target must be a folder that exists.
  const HANDLE handle = CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A dangling link cannot be opened and counts as no folder.
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool folder = GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  return folder;
}

namespace {
int CompareKeys(const String& a, const String& b) {
  // CompareStringOrdinal returns CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, so subtracting
  // CSTR_EQUAL gives -1, 0 or 1, with letter case ignored.
  return CompareStringOrdinal(W(a), static_cast<int>(a.size()), W(b), static_cast<int>(b.size()), TRUE) - CSTR_EQUAL;
}
}  // namespace

size_t TSysIconCache::LowerBound(const String& key) const {
  size_t low = 0, high = FItems.size();
  while (low < high) {
    // This form of the midpoint cannot overflow as (low + high) / 2 could.
    const size_t middle = low + (high - low) / 2;
    if (CompareKeys(FItems[middle].Key, key) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool TSysIconCache::Find(const String& key, int& index) const {
  const size_t at = LowerBound(key);
  if (at == FItems.size() || CompareKeys(FItems[at].Key, key) != 0) return false;
  index = FItems[at].Index;
  return true;
}

void TSysIconCache::Add(const String& key, int index) {
  const size_t at = LowerBound(key);
  // A key that is already there keeps its first index.
  if (at < FItems.size() && CompareKeys(FItems[at].Key, key) == 0) return;
  // Inserting at the lower bound keeps FItems sorted for the binary search.
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), Item{key, index});
}

int GetSysIconIndex(const String& path, TSysIconCache& cache) {
  // Folders are cached by full path, files by extension, so every file with the same extension
  // shares one lookup.
  const String key = IsDirectory(path) ? path : ExtractFileExt(path);
  int index = 0;
  if (cache.Find(key, index)) return index;
  // The shell gives a folder its own icon only when the folder is marked system or
  // read-only; any other folder has the plain folder icon, found without reading it (a
  // look into a large folder can take as long as listing it).
  const DWORD attributes = GetFileAttributesW(W(path));
  const bool plainFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           !(attributes & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  SHFILEINFOW info{};
  // With SHGFI_USEFILEATTRIBUTES the shell answers from the attribute given and never opens the
  // folder.
  index = SHGetFileInfoW(W(path), plainFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                         SHGFI_SYSICONINDEX | (plainFolder ? SHGFI_USEFILEATTRIBUTES : 0))
              ? info.iIcon
              : 0;
  // A failed lookup is cached as 0 too, so it is not asked again.
  cache.Add(key, index);
  return index;
}

bool ShellExecuteWait(const String& verb, const String& file, const String& params, bool hide, DWORD waitMs,
                      DWORD& processId, HINSTANCE& instApp) {
  const String folder = ExtractFileDir(file);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // SEE_MASK_NOCLOSEPROCESS is what fills hProcess, which is needed for the process id; the handle
  // is closed right after.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI | SEE_MASK_UNICODE;
  // The properties verb is only carried out through the item's ID list.
  if (SameText(verb, u"properties")) info.fMask |= SEE_MASK_INVOKEIDLIST;
  TCustomForm* mainForm = Application().MainForm();
  info.hwnd = mainForm && mainForm->HandleAllocated() ? mainForm->Handle() : nullptr;
  info.lpVerb = verb.empty() ? nullptr : W(verb);
  info.lpFile = W(file);
  info.lpParameters = params.empty() ? nullptr : W(params);
  // The program starts in the file's own folder.
  info.lpDirectory = W(folder);
  info.nShow = hide ? SW_HIDE : SW_SHOWNORMAL;
  const bool ok = ShellExecuteExW(&info);
  processId = info.hProcess ? GetProcessId(info.hProcess) : 0;
  instApp = info.hInstApp;
  if (info.hProcess) CloseHandle(info.hProcess);
  // The wait and its message handling happen even when the launch failed.
  WaitWithMessages(waitMs);
  return ok;
}

void PostDropFiles(const String& fileName, HWND wnd) {
  const std::vector<uint8_t> bytes = BuildDropFilesBlock(fileName);
  // WM_DROPFILES carries a movable global block, zero-filled so unset bytes are 0.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
  if (!block) throw Exception(u"Cannot allocate memory.");
  void* data = GlobalLock(block);
  if (!data) {
    GlobalFree(block);
    throw Exception(u"Cannot access allocated memory.");
  }
  std::memcpy(data, bytes.data(), bytes.size());
  GlobalUnlock(block);
  if (!PostMessageW(wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) {
    // Nobody received it, so nobody frees it.
    GlobalFree(block);
    throw Exception(u"Cannot send the file name to the other window.");
  }
  // The receiving window is brought forward so the user sees it take the file.
  SetForegroundWindow(wnd);
}

// ---------------------------------------------------------------------------
// Pictures and controls

void ColorToBGR(TColor color, uint8_t& blue, uint8_t& green, uint8_t& red) {
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
  // ColorToRGB resolves system colours; red is the low byte, then green, then blue.
  red = static_cast<uint8_t>(rgb);
  green = static_cast<uint8_t>(rgb >> 8);
  blue = static_cast<uint8_t>(rgb >> 16);
}

void SlicePngSprites(const TPngImage& source, int cols, int rows, TPngImageList& list) {
  const int tileWidth = cols > 0 ? source.Width() / cols : 0;
  const int tileHeight = rows > 0 ? source.Height() / rows : 0;
  // Zero or negative counts, or a source smaller than the grid, are refused before any tile is
  // added.
  if (tileWidth <= 0 || tileHeight <= 0) throw EInvalidGraphicOperation(u"The image is too small for its tiles.");
  const bool alpha = source.HasAlpha();
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int left = col * tileWidth;
      const int top = row * tileHeight;
      // A 24-bit scan line stores blue, green, red per pixel, which is the order ColorToBGR fills.
      TBitmap bitmap(tileWidth, tileHeight, pf24bit);
      for (int y = 0; y < tileHeight; ++y) {
        uint8_t* line = bitmap.ScanLine(y);
        for (int x = 0; x < tileWidth; ++x) {
          ColorToBGR(source.Pixel(left + x, top + y), line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        }
      }
      auto tile = std::make_unique<TPngImage>();
      tile->Assign(bitmap);
      if (alpha) {
        tile->CreateAlpha();
        for (int y = 0; y < tileHeight; ++y) {
          // The alpha plane is one byte per pixel, so each tile row is a tileWidth-byte copy taken
          // at column left of the source row.
          std::memcpy(tile->AlphaScanline(y), source.AlphaScanline(top + y) + left, static_cast<size_t>(tileWidth));
        }
      }
      // clNone: the tile relies on its alpha, not on a transparent colour.
      list.Add(std::move(tile), clNone);
    }
  }
}

void LoadPngSprites(const String& fileName, int cols, int rows, TPngImageList& list) {
  TPngImage png;
  {
    TQdCachedFileStream stream(fileName, fmOpenRead | fmShareDenyWrite, 65536);
    png.LoadFromStream(stream);
  }
  SlicePngSprites(png, cols, rows, list);
}

void ButtonCaptionsToHints(TWinControl* parent) {
  if (!parent) return;
  // Only direct children are changed, not buttons nested in inner panels.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* button = dynamic_cast<TQdPngButton*>(parent->Controls(i));
    if (!button) continue;
    String hint = button->Caption();
    DeleteAccelSuffix(hint);
    button->SetHint(hint);
    button->SetCaption(String());
    button->SetShowHint(true);
  }
}

void PrepareOpenDialog(TOpenDialog& dialog, const String& fileName, const String& initialDir, bool replaceName,
                       const String& filter) {
  // A name already in the dialog is kept unless replacement is asked for.
  if (replaceName || dialog.FileName().empty()) dialog.SetFileName(fileName);
  // A missing or empty initial folder falls back to the program's own folder.
  dialog.SetInitialDir(IsDirectory(initialDir) ? initialDir : ExecutableFolder());
  dialog.SetFilter(filter);
  // The process's folder stays where it is: names given relative to it are still held.
  dialog.SetOptions(ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing | ofDontAddToRecent | ofNoChangeDir);
}

void AddSecondaryShortCut(TAction& action, TShortCut key) {
  // Through the text form, as the shortcut-key file stores it.
  action.SecondaryShortCuts().push_back(TextToShortCut(ShortCutToText(key)));
}

void ClearSecondaryShortCuts(TAction& action) { action.SecondaryShortCuts().clear(); }

// ---------------------------------------------------------------------------
// Message pumps

bool WaitWithMessages(DWORD ms) {
  // The deadline bounds how long a steady stream of messages can keep the wait going.
  const ULONGLONG deadline = GetTickCount64() + ms;
  // The current-thread pseudo-handle never becomes signalled here, so the wait only ends on input
  // or timeout.
  const HANDLE never = GetCurrentThread();  // a thread's own handle is not signalled while it runs
  for (;;) {
    // Quiet for the whole ms gives false; with ms = 0 an empty queue returns false at once.
    if (MsgWaitForMultipleObjects(1, &never, FALSE, ms, 0xFF) == WAIT_TIMEOUT) return false;
    // A quit ends the wait too: the loop that ends the program must get its turn.
    if (PumpMessages(nullptr)) return true;
    // Each round waits up to the full ms again, so after a burst of messages the loop ends only
    // once the deadline has passed.
    if (GetTickCount64() >= deadline) return true;
  }
}

bool RouteKeyMessage(const MSG& msg) {
  // Only key and character messages, WM_KEYDOWN up to WM_UNICHAR, are routed.
  if (msg.message < WM_KEYDOWN || msg.message > WM_UNICHAR) return false;
  HWND target = GetCapture();
  if (target) {
    // A captured window of another module is left to normal dispatch.
    if (!IsLibraryWindow(target)) return false;
  } else {
    target = msg.hwnd;
    // The nearest ancestor that FindControl knows takes the message; if there is none, the target
    // stays msg.hwnd.
    for (HWND w = msg.hwnd; w; w = GetParent(w)) {
      if (FindControl(w)) {
        target = w;
        break;
      }
    }
  }
  if (!target) return false;
  // A nonzero reply means the control handled the key, and the caller then skips TranslateMessage
  // and DispatchMessageW.
  return SendMessageW(target, CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

bool ProcessOneMessage(MSG& msg) {
  if (!PeekMessageW(&msg, nullptr, 0, 0, kPeekFilter)) return false;
  if (msg.message == WM_QUIT) {
    // WM_QUIT is posted again with its exit code, so the loop that owns the program still sees it.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  if (!RouteKeyMessage(msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void ProcessMessagesUntil(const std::function<bool()>& stop) { PumpMessages(stop); }

void FreeThread(std::unique_ptr<TThread> thread) {
  if (!thread) return;
  // Detaching OnTerminate first keeps its handler from running while the thread is being freed.
  thread->OnTerminate = nullptr;
  if (!thread->Finished()) {
    thread->Terminate();
    thread->WaitFor();
  }
  thread.reset();
}
