#pragma once
// The program's class-less helpers: its one message box, file-system tests, the cached
// system-icon lookup, PNG sheets sliced into image lists, button captions turned into
// hints, open-dialog set-up, the content kind of a stream, secondary shortcut keys, a
// shell launch, message pumps for commands that wait, a WM_DROPFILES post to another
// program and the release of worker threads. GUI thread only.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/formats/KPLibText.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShortCut.h"
#include "platform/ui/SystemInfo.h"

class TAction;
class TComponent;
class TOpenDialog;
class TPngImage;
class TPngImageList;
class TThread;
class TWinControl;

// ---------------------------------------------------------------------------
// Message box

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as bits, combined with |: mbOK | mbCancel.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

// Shows text modally, centred on the owner's form (the active window when no owner), with
// the caption MessageBoxCaption() and the hook of SetMessageBoxAppHook installed on the
// application window meanwhile. Returns the modal result of the chosen button (mrOk,
// mrCancel, mrYes, mrNo, ...).
TModalResult ShowMessageBox(const String& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            TComponent* owner = nullptr);

// Where the caption text comes from (the language unit sets it); unset or empty gives
// "KolaPeek2 [Information]".
using TMsgDialogCaptionFunc = std::function<String()>;
void SetMsgDialogCaptionFunc(TMsgDialogCaptionFunc func);
String MessageBoxCaption();

// The main window's filter for key messages typed in a message box; installed through
// Application().HookMainWindow only while a box is open. Null: none.
void SetMessageBoxAppHook(TApplication::TMainWindowHook hook);

// For tests: when set, a message box shows nothing and this answers it. Returns the
// answerer that was set before.
using TMessageBoxAnswerer = std::function<TModalResult(const String& text, TMsgDlgType dlgType,
                                                       TMsgDlgButtons buttons, const String& caption)>;
TMessageBoxAnswerer SetMessageBoxAnswerer(TMessageBoxAnswerer answerer);

// ---------------------------------------------------------------------------
// Windows version

// The version the system reports; for tests replaceable. Returns the query set before
// (null: the real one).
using TWindowsVersionQuery = std::function<TWindowsVersion()>;
TWindowsVersionQuery SetWindowsVersionQuery(TWindowsVersionQuery query);
TWindowsVersion GetWindowsVersion();

// True when Windows is at least major.minor; else warns (no owner) and terminates the
// application.
bool CheckWindowsVersion(int major, int minor);

// ---------------------------------------------------------------------------
// Files and the shell

// An existing folder (links followed).
bool IsDirectory(const String& path);

// An existing file (not a folder).
bool FileExists(const String& path);

// Extensions (with their dot, letter case ignored) and folder paths to system
// image-list indexes. Sorted, duplicates ignored.
class TSysIconCache {
 public:
  // True and the index when the key is cached.
  bool Find(const String& key, int& index) const;
  // Adds the key unless it is there already.
  void Add(const String& key, int index);
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  // Position of the first entry not below key.
  size_t LowerBound(const String& key) const;
  struct Item {
    String Key;
    int Index;
  };
  std::vector<Item> FItems;
};

// The index of the path's icon in the shell's system image list: one entry per extension,
// one per folder; 0 when the shell knows none (cached as well).
int GetSysIconIndex(const String& path, TSysIconCache& cache);

// Launches file through the shell (verb and params may be empty), then handles messages
// for waitMs. processId: the started process or 0; instApp: the shell's result (below 33
// an error code). True when the shell accepted the launch.
bool ShellExecuteWait(const String& verb, const String& file, const String& params, bool hide, DWORD waitMs,
                      DWORD& processId, HINSTANCE& instApp);

// Posts a WM_DROPFILES of one file to wnd and brings wnd to the front; the receiver
// frees the block. Raises Exception when the block cannot be made or posted.
void PostDropFiles(const String& fileName, HWND wnd);

// ---------------------------------------------------------------------------
// Pictures and controls

// Blue, green and red of the colour (system colours resolved).
void ColorToBGR(TColor color, uint8_t& blue, uint8_t& green, uint8_t& red);

// Adds cols x rows tiles of the source to list, row by row; the tile size is the source
// size divided by cols and rows (remainders unused). Alpha is kept per tile.
void SlicePngSprites(const TPngImage& source, int cols, int rows, TPngImageList& list);
// Loads the PNG file (its errors pass on), then slices it.
void LoadPngSprites(const String& fileName, int cols, int rows, TPngImageList& list);

// The captions of parent's TQdPngButton children become their hints.
void ButtonCaptionsToHints(TWinControl* parent);

void PrepareOpenDialog(TOpenDialog& dialog, const String& fileName, const String& initialDir, bool replaceName,
                       const String& filter);

void AddSecondaryShortCut(TAction& action, TShortCut key);
void ClearSecondaryShortCuts(TAction& action);

// ---------------------------------------------------------------------------
// Message pumps

// Handles messages until ms passed without any (False) or the deadline passed while
// messages kept coming (True). ms = 0: handles what is queued.
bool WaitWithMessages(DWORD ms);
// A key message goes to its control's CN_ form first; True when that handled it.
bool RouteKeyMessage(const MSG& msg);
// Takes and handles one queued message; False when none was queued or it was WM_QUIT
// (which is posted again so the main loop still ends).
bool ProcessOneMessage(MSG& msg);
// Handles queued messages until none is left or stop (run after each one) says so.
void ProcessMessagesUntil(const std::function<bool()>& stop = nullptr);

// Stops (waiting, while serving its synchronous calls) and frees the thread; null: none.
// Its OnTerminate is detached first.
void FreeThread(std::unique_ptr<TThread> thread);
