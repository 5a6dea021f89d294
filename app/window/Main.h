#pragma once
// The program's main window: the list, document and info panels with the tab strip, the
// three views and the find and jump bars, the actions and the menu bar, start-up and
// shut-down, the keyboard filter, full screen, and the road from a path to a file on
// screen.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/KPLib.h"
#include "app/dialogs/OptionFormHost.h"
#include "app/formats/MainInfoText.h"
#include "app/window/GetThumbnailThread.h"
#include "platform/base/String.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/WindowCallQueue.h"

class TAction;
class TActionList;
class TCustomImageList;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPngImageList;
class TPopupMenu;
class TQdBinaryView;
class TQdFileList;
class TQdFileListManager;
class TQdGrid;
class TQdHintWindowSetter;
class TQdHistoryEdit;
class TQdImageView;
class TQdPanel;
class TQdPngButton;
class TQdSpacer;
class TQdSpinEdit;
class TQdSplitter;
class TQdTab;
class TQdTabSet;
class TQdTextView;
class IQdThumbnailShell;
class TQdThumbnailer;
class TStream;
class TThread;

// What the window is started with. Tests put their own in.
struct TMainFormParams {
  // The paths to open when the window is first shown; none: the process's command line.
  std::optional<std::vector<String>> CommandLine;
  // Stands for the executable's folder (with its trailing separator) where the window
  // looks for its language folder, button sheet and help; empty: the real one.
  String ExeDir;
  // The shortcut-key file read at start and written at the end; empty: the real one.
  String KeyFileName;
  // Makes the shell the thumbnailer asks; unset: the system's.
  std::function<std::unique_ptr<IQdThumbnailShell>()> ThumbnailShell;
};

// The process's command-line arguments after the program's name, as the run time
// splits and unquotes them.
std::vector<String> ProcessCommandLineArguments();

// The window is also the option dialog's host: the dialog reaches it through that.
class TMainForm : public TForm, public IOptionFormHost {
 public:
  explicit TMainForm(TComponent* AOwner, TMainFormParams AParams = {});
  ~TMainForm() override;

  // Components (owned by the window as components, or as members below).
  TQdPanel* ListPanel = nullptr;
  TQdPanel* Panel101 = nullptr;
  TQdSpacer* SpacerH101 = nullptr;
  TQdSpacer* SpacerH102 = nullptr;
  TQdPngButton* PngButton101 = nullptr;
  TQdGrid* Grid101 = nullptr;
  TQdSplitter* Splitter001 = nullptr;
  TQdPanel* ContentPanel = nullptr;
  TQdTabSet* TabSet201 = nullptr;
  TQdPanel* Panel201 = nullptr;
  TQdSpinEdit* SpinEdit201 = nullptr;
  TQdPngButton* PngButton201 = nullptr;
  TQdPngButton* PngButton202 = nullptr;
  TQdSpacer* SpacerH201 = nullptr;
  TQdSpacer* SpacerH202 = nullptr;
  TQdPanel* Panel202 = nullptr;
  TQdHistoryEdit* HistoryEdit201 = nullptr;
  TQdPngButton* PngButton203 = nullptr;
  TQdPngButton* PngButton204 = nullptr;
  TQdSpacer* SpacerH203 = nullptr;
  TQdSpacer* SpacerH204 = nullptr;
  TQdBinaryView* BinaryView201 = nullptr;
  TQdTextView* TextView201 = nullptr;
  TQdImageView* ImageView201 = nullptr;
  TQdSpacer* Spacer001 = nullptr;
  TQdPanel* InfoPanel = nullptr;
  TQdPanel* Panel301 = nullptr;
  TQdSplitter* Splitter301 = nullptr;
  TQdPanel* Panel302 = nullptr;
  TQdSplitter* Splitter302 = nullptr;
  TQdPanel* Panel303 = nullptr;
  TQdSpacer* SpacerV301 = nullptr;
  TQdPngButton* PngButton301 = nullptr;
  TQdPngButton* PngButton302 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  std::unique_ptr<TMainMenu> MainMenu1;
  std::unique_ptr<TActionList> ActionList1;
  std::unique_ptr<TOpenDialog> OpenDialog1;
  std::unique_ptr<TPngImageList> PngImageList24;

  // An action of ActionList1 by name; raises when there is none.
  TAction& Action(StringView name) const;
  // Runs handler when the named action executes.
  void BindAction(StringView name, void (TMainForm::*handler)());
  // A menu item of the menu bar by name (any depth); null when none.
  TMenuItem* FindMenuItem(StringView name) const;

  bool IsShortCut(const MSG& key) override;
  // Drops the application-level key-down and system command messages (the filter
  // installed while a message box or a dialog of the window is open).
  bool AppHook(TMessage& Message) override;

  // Menus opening.
  void File1Click();
  void View1Click();
  void Tool1Click();
  // parent's sub-menu anew: one item per action whose name contains prefix.
  void BuildSubMenuFromActions(TMenuItem& parent, StringView prefix);
  void LanguageMenuClick(TMenuItem& sender);
  void LoadButtonImages();

  // The opening road.
  void OpenFiles(const std::vector<String>& names);
  void OpenCommandLineFiles();
  // False when files that could not be opened left the list on the way (the list worker
  // was stopped for them).
  bool OpenCurrentItem(TQdFileList& list);
  void SaveViewInfo(TQdFileList* list);
  void LoadBinary(TQdFileList& list, int charSet);
  void LoadText(TStream& stream, TQdFileList& list, int charSet);
  void LoadImage(TStream& stream, TQdFileList& list);
  void ClearViews();
  void ShowView(TWinControl* view);
  TWinControl* GetVisibleView() const;
  void SetJumpRange(TQdFileList& list);
  // Shows the list's current file with jump range and info; listChanged false: the list
  // is as it was (reopening), only the grid's row moves.
  void ShowSteps(TQdFileList& list, bool listChanged = true);
  // False when the hex view could not show the file either (it then left the list).
  bool ReportOpenError(TQdFileList& list, const String& error);
  // Removes the current file from the list and makes the next one current; the caller
  // shows it.
  void ReportMissingFile(TQdFileList& list, const String& error);
  void ReportError(TQdFileList& list, const String& error);
  // Runs a copy to the clipboard for the current file; a failure is shown as ReportError
  // shows it.
  void CopyOrReport(const std::function<void()>& ACopy);

  // Reopening the current file (app/window/Main.cpp).
  void ActFileReopenFileExecute();
  void ActFileReopenFileAsBinaryExecute();
  void ActFileReopenFileAsTextExecute();
  // charSet: a TQdCharacterSet ordinal (0 ASCII .. 6 UTF-16BE).
  void ActFileSubReopenFileByCharSetExecute(int charSet);
  void ReopenWithCharSet(TQdFileList& list, int charSet);

  // The list worker: stopped before any list it may read changes or goes. Tests put a
  // stand-in thread into its slot.
  void StopListWorker();
  void SetListWorker(std::unique_ptr<TThread> worker);
  const std::atomic<bool>& StopFlag() const { return FStopFlag; }

  // Tabs (app/window/MainTabs.cpp).
  TQdFileList* GetFileList(int tabIndex) const;
  TQdFileList* CurrentFileList() const;
  TQdFileList& GetTabForFiles(int tabIndex);
  TQdFileList& GetEmptyTab();
  void TabSet201TabSelected(TQdTab* tab, bool selected);
  void CloseTab(int index);
  void ReopenClosedTab(int historyIndex);
  void ActTabCloseCurrentTabExecute();
  void ActTabCloseInactiveTabsExecute();
  void ActTabClearCurrentTabExecute();
  void ActTabMergeTabsExecute();
  void ActTabGoPriorTabExecute();
  void ActTabGoNextTabExecute();
  void ActTabReopenLastClosedTabExecute();
  void ActTabReopenClosedTabsExecute();
  void ActTabSubClearClosedTabListExecute();
  void ClosedTabMenuClick(TMenuItem& item);
  void BuildClosedTabMenu(TMenuItem& parent);
  void ActFileReloadListExecute();
  // Rebuild the list of tab tabIndex from its folder or from its files' names.
  void ReloadFolderList(TQdFileList& list, int tabIndex);
  void ReloadLooseFileList(TQdFileList& list, int tabIndex);
  // The not-found box naming folder (empty for loose files), then the list emptied and
  // its tab closed unless it is the only one.
  void ReportEmptyList(TQdFileList& list, int tabIndex, const String& folder);
  // More than one tab has a loose-file list with files.
  bool CanMergeTabs() const;
  void ActPopOpenFileInCurrentTabExecute();
  void ActPopOpenFileInNewTabExecute();
  void Tab1Click();
  void BuildTabPopup();
  void TabMiddleClick(int x, int y);
  void TabSet201ContextPopup(TPoint mousePos, bool& handled);
  void TabSet201DblClick();
  void TabSet201MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void TabSet201MouseMove(TShiftState shift, int x, int y);

  // The Edit menu, the jump and find bars and the hex and text views' events
  // (app/window/MainEdit.cpp).
  void Edit1Click();
  void ActEditCopyContentExecute();
  void ActEditCopyFileInfoExecute();
  void ActEditDeleteClipboardExecute();
  void ActEditSelectAllExecute();
  void ActEditJumpToTopExecute();
  void ActEditJumpToEndExecute();
  void ActEditToggleShowJumpPanelExecute();
  void ActButtonJumpToExecute();
  void ActButtonCloseJumpPanelExecute();
  void ActEditToggleShowFindPanelExecute();
  void ActButtonFindNextExecute();
  void ActButtonCloseFindPanelExecute();
  void SpinEdit201Change();
  void SpinEdit201KeyDown(WORD& key, TShiftState shift);
  void HistoryEdit201KeyDown(WORD& key, TShiftState shift);
  void BinaryView201CaretMoved();
  void TextView201CaretMoved();
  void BinaryView201ContextPopup(TPoint mousePos, bool& handled);
  void TextView201ContextPopup(TPoint mousePos, bool& handled);
  void TextView201MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void TextView201MouseMove(TShiftState shift, int x, int y);
  void TextView201MouseLeave();
  // Opens a link of the text view (a URL, or "mailto:" and an address) with the window as
  // owner and gives what ShellExecuteW gives (32 or less: failed). Null: the shell. Tests
  // put another opener here.
  std::function<intptr_t(HWND Owner, const String& Target)> OpenLink;

  // The Image menu and the image view's events (app/window/MainImage.cpp).
  void Image1Click();
  void ApplyZoomRate(TQdFileList& list, double rate);
  void ApplyScalingType(TQdFileList& list, int scalingType);
  void ApplyAngle(TQdFileList& list, int angle);
  void ActImageShowImageInOriginalSizeExecute();
  void ActImageSubZoomInExecute();
  void ActImageSubZoomOutExecute();
  void ActImageSubZoomEnlargeExecute();
  void ActImageSubZoomShrinkExecute();
  // scalingType 0..3: none, window width, window height, window.
  void ActImageSubFitToExecute(int scalingType) override;
  void ActImageSubFitToCustomExecute();
  void ActImageRotateRightExecute();
  void ActImageRotateLeftExecute();
  void ActImageInvertColorExecute();
  void ActImageIncreaseAnimationSpeedExecute();
  void ActImageDecreaseAnimationSpeedExecute();
  void ActImageToggleShowLoupeExecute();
  void BuildImagePopup();
  void ImageView201ViewChanged();
  void ImageView201ContextPopup(TPoint mousePos, bool& handled);
  void ImageView201ImageMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void ImageView201MouseWheelDown(TShiftState shift, TPoint mousePos, bool& handled);
  void ImageView201MouseWheelUp(TShiftState shift, TPoint mousePos, bool& handled);
  void ImageView201ExitResize();
  // An image on screen: the current tab has a file and the image view is the visible one.
  bool IsImageShown() const;
  // Animations play only at the unchanged size: a GIF or animated cursor at rate 1.0.
  bool CanChangeAnimationSpeed() const;
  // One item of the Image menu or of its copy in the context menu: enabled, checked and
  // its sub-menu as the current image allows.
  void SetImageItemState(TMenuItem& item);
  void BuildZoomMenu(TMenuItem& parent);
  void BuildFitMenu(TMenuItem& parent);
  // Runs an image command on the current list when its current file is an image; an
  // error is reported and ends the command.
  void RunImageCommand(const std::function<void(TQdFileList& list)>& command);

  // The list panel, its grid and the list worker (app/window/MainList.cpp).
  void BindListPanel();
  // Stops the worker, sets the thumbnailer for the list mode and starts a worker on the
  // list; a failure to start leaves the list without one.
  void StartThumbnailThread(TQdFileList& list, bool thumbnailMode);
  // The thumbnailer's settings for the list mode (the worker is stopped first).
  void ConfigureThumbnailer();
  // Changes thumbnail settings (the thumbnailer's frame and colours or the window's
  // values): the worker is stopped first, and the thumbnails are remade afterwards when
  // the panel shows thumbnails.
  void ChangeThumbnailSettings(const std::function<void()>& change) override;
  // Row height, column 0 width and text offsets; scale: screen dots per inch / 96.
  void UpdateGridMetrics(double scale);
  bool GetStopFlag() const { return FStopFlag; }
  void ThumbnailThreadTerminate();
  // The row's full text: the name, in thumbnail mode with size and time stamp.
  String MakeGridHint(const TQdFileList& list, int row) const;
  void Grid101DrawCell(int col, int64_t row, const TRect& rect, TGridDrawState state);
  void Grid101MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void Grid101MouseMove(TShiftState shift, int x, int y);
  void Grid101DblClick();
  void Grid101ContextPopup(TPoint mousePos, bool& handled);
  void Grid101ColWidthsChanged();
  void Grid101Resize();
  void BuildListPopup();
  void ActViewToggleShowListPanelExecute();
  void ActViewSubShowListByIconExecute();
  void ActViewSubShowListByThumbnailExecute();
  void ActButtonCloseListPanelExecute();
  // A worker is working on a list now.
  bool IsListWorkerRunning() const;
  // The list the last worker started on while it is in its slot; null when none.
  const TQdFileList* ListWorkerList() const;
  // Runs on the GUI thread each time the worker has given a row its bitmap or icon.
  std::function<void(int row)> OnListRowDone;
  int GridTextTop() const { return FGridTextTop; }
  int GridLineHeight() const { return FGridLineHeight; }

  // Program windows working together: the Window menu, merge, quit all
  // (app/window/MainPeers.cpp).
  void BindPeerCommands();
  // True when the message was one of the window's peer messages and is handled.
  bool PeerWndProc(TMessage& Message);
  // The request one program window sends another: wParam the sender's window, lParam
  // what it asks. PEER_SEND_TABS answers PEER_TABS_SENT once the lists went, or
  // PEER_REFUSED at once when this window merges itself and the asker gives way to it.
  static constexpr UINT WM_PEER_REQUEST = 40788;
  static constexpr LPARAM PEER_SEND_TABS = 4649;
  static constexpr LPARAM PEER_QUIT = 8181;
  // From the window asked while it makes a large answer: it is not silent.
  static constexpr LPARAM PEER_ANSWERING = 4650;
  static constexpr LRESULT PEER_TABS_SENT = 1;
  static constexpr LRESULT PEER_REFUSED = 2;
  // How long merging and quitting all wait for each other window; tests shorten it. A
  // merge waits that long for a window that has gone silent, however long its answer.
  DWORD PeerWaitMs = 10000;
  // The clock of those waits, in milliseconds (GetTickCount64 when unset); tests drive it.
  std::function<ULONGLONG()> PeerClock;
  // The largest answer this window sends; a larger one is refused and the merging window
  // warns. Tests lower it.
  size_t PeerPayloadCap = size_t{1} << 30;
  // Runs as this window begins an answer (-1) and before each piece of it goes out (0
  // first); tests stall it.
  std::function<void(int piece)> OnPeerPieceSending;
  // Sends each piece of an answer, as SendMessageTimeoutW does (that call when unset).
  // Tests put in the timing of Windows, whose bound covers a message being handled too.
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR)> PeerSendMessageTimeout;
  // Runs when another window's answer is complete, before its lists are read; tests stall it.
  std::function<void()> OnPeerListsTaking;
  // The Window menu opening: the program's windows, this one checked.
  void Window1Click();
  void BuildWindowMenu(TMenuItem& menu);
  void WindowMenuClick(TMenuItem& item);
  // The program window lowest in the z-order to the front, restored when minimised.
  void ActWindowSwitchWindowExecute();
  // Every other program window's lists become tabs here, and that window closes.
  void ActWindowMergeWindowsExecute();
  // Closes the other program windows, the lowest in the z-order first, then this one.
  void ActFileQuitAllExecute();
  void WMPeerRequest(TMessage& Message);
  void WMCopyData(TMessage& Message);
  // The program's windows (this one too) as the last refresh found them, from the top of
  // the z-order down.
  std::vector<HWND> SameExeWindows() const;

  // Handing files to other programs (app/window/MainExternal.cpp).
  void BindExternalCommands();
  // The option template filled in for the file; the text kinds take the text view's
  // caret while the text view shows this file, else line 1, character 1, column 0.
  String MakeEditorParams(const String& fileName, const String& option, int fileType) const;
  // Hands the file to the program's running window when openByDrop is set and one runs,
  // else starts the program with the parameters; an empty path does nothing. Raises
  // when the shell cannot start it.
  void RunEditor(const String& path, const String& params, const String& fileName, bool openByDrop);
  // fromListPopup: fired from the list panel's context menu, so the grid's current row
  // is meant, not the current file.
  void ActFileOpenFileWithAssociatedProgramExecute(bool fromListPopup);
  void ActFileOpenFileWithExternalProgramExecute();
  void ActPopOpenFileWithExternalProgramExecute();
  void ActFileShowFilePropertyExecute(bool fromListPopup);
  // Launches through the shell as ShellExecuteWait does; null: ShellExecuteWait. Tests
  // put another launcher here.
  std::function<bool(const String& verb, const String& file, const String& params, bool hide, DWORD waitMs,
                     DWORD& processId, HINSTANCE& instApp)>
      ShellLaunch;

  // Captions and the info panel.
  void UpdateInfo(TQdFileList& list);
  void ResetTabDisplay();
  void ClearDisplay();
  void Splitter301CanResize(int& newSize, bool& accept);
  void Splitter302CanResize(int& newSize, bool& accept);
  // The separators the info fields use (the user's locale).
  TNumberSeparators NumberSeparators() const { return FNumberSeparators; }

  // Commands.
  void ActFileOpenFileExecute();
  void ActFileOpenPriorFileExecute();
  void ActFileOpenNextFileExecute();
  // The action's handler: the list popup's item "DeleteFileFromList2" deletes the grid's
  // row, any other sender the current file.
  void ActFileDeleteFileFromListExecute();
  void ActFileDeleteFileFromListExecute(bool fromListPopup);
  void ActFileQuitExecute();
  void ActViewToggleShowInfoPanelExecute();
  void ActViewToggleShowInFullScreenExecute();
  void ActTabOpenNewTabExecute();
  void ActHelpShowHelpExecute();
  void ActHelpShowVersionInfoExecute();

  bool FullScreen() const { return FFullScreen; }
  // Values the settings file keeps for the window (read and written by
  // app/window/MainSettings); the option dialog edits them too.
  bool OpenDroppedFileInNewTab() const override { return FOpenDroppedFileInNewTab; }
  void SetOpenDroppedFileInNewTab(bool value) override { FOpenDroppedFileInNewTab = value; }
  bool IsThumbnailMode() const { return FIsThumbnailMode; }
  void SetIsThumbnailMode(bool value) { FIsThumbnailMode = value; }
  bool ThumbShowFrame() const override { return FThumbShowFrame; }
  void SetThumbShowFrame(bool value) override { FThumbShowFrame = value; }
  int ThumbThumbnailSize() const override { return FThumbThumbnailSize; }
  void SetThumbThumbnailSize(int value) override { FThumbThumbnailSize = value; }
  int ThumbIconSize() const override { return FThumbIconSize; }
  void SetThumbIconSize(int value) override { FThumbIconSize = value; }
  TColor ThumbBackgroundColor() const override { return FThumbBackgroundColor; }
  void SetThumbBackgroundColor(TColor value) override { FThumbBackgroundColor = value; }
  TQdThumbnailer& Thumbnailer() const { return *FThumbnailer; }
  // The rest of what the option dialog asks of its host (app/window/MainDialogs.cpp).
  TOptionTargets OptionTargets() override;
  void RemakeThumbnails() override;
  void SaveSettingsFile() override;
  // What the window had when it entered full screen (meaningful while FullScreen()).
  struct TNormalState {
    int Left, Top, Width, Height;
    TWindowState WindowState;
    bool ListPanelVisible, InfoPanelVisible;
  };
  TNormalState NormalState() const {
    return {FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width, FNormalBounds.Height,
            FNormalWindowState, FListPanelWasVisible, FInfoPanelWasVisible};
  }
  const TSysIconCache& SysIconCache() const { return *FSysIconCache; }
  TCustomImageList* TabImages() const { return FTabImages.get(); }
  TQdFileListManager& FileListManager() const { return *FFileListManager; }
  // The folder of the executable (or the one the parameters give) with its trailing
  // separator.
  String ExeDir() const override;
  // The shortcut-key file of this window (the parameters' or the real one).
  String ShortCutKeyFileName() const;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateWnd() override;

 private:
  void ApplyLanguage();
  void CreateComponents();
  void CreateActions();
  void CreateMenus();
  void FormCreate();
  void FormShow();
  void FormClose(TCloseAction& action);
  void FormDestroy();
  void ApplyDefaultSettings();
  void WMDropFiles(TMessage& Message);
  void MoveInList(int delta);
  bool HasCurrentFile(const TQdFileList* list) const;
  // The current tab's list when it has a current file; else null.
  TQdFileList* ListWithFile() const;
  // The current file's content kind; -1 when the current tab has no file.
  int CurrentKind() const;

  TMainFormParams FParams;
  bool FShown = false;

  String FLastFindText;
  int FFindWrapState = 0;
  std::vector<TWinControl*> FViews;
  int FCellMargin = 4;
  std::unique_ptr<TCustomImageList> FTabImages;
  std::unique_ptr<TSysIconCache> FSysIconCache;
  TQdHintWindowSetter* FHintSetter = nullptr;
  int FMenuRevealHeight = 0;
  std::unique_ptr<TThread> FThumbThread;
  std::unique_ptr<TQdThumbnailer> FThumbnailer;
  std::unique_ptr<TQdFileListManager> FFileListManager;
  std::atomic<bool> FStopFlag{false};
  bool FOpenDroppedFileInNewTab = false;
  bool FIsThumbnailMode = false;
  bool FThumbShowFrame = false;
  int FThumbThumbnailSize = 96;
  int FThumbIconSize = 48;
  TColor FThumbBackgroundColor = static_cast<TColor>(0xF0FBFF);

  bool FFullScreen = false;
  bool FListPanelWasVisible = false;
  bool FInfoPanelWasVisible = false;
  struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
  } FNormalBounds;
  TWindowState FNormalWindowState = wsNormal;
  WINDOWPLACEMENT FNormalPlacement{};
  bool FHasNormalPlacement = false;
  void KeepFullScreenBounds(WINDOWPOS& pos);

  TNumberSeparators FNumberSeparators;

  // app/window/MainList.cpp
  // The grid's rows as the worker reads them, from the grid's moves and sizes.
  void SyncGridRows();
  // One box for a file the worker could not picture; queued, shown one at a time.
  void ShowThumbnailError();
  int FGridTextTop = 0;
  int FGridLineHeight = 0;
  TListGridRows FGridRows;
  // Errors of the worker wait here; gone with the window.
  TWindowCallQueue FListCalls;

  // app/window/MainExternal.cpp
  // The file a command acts on: the grid's current row or the current file; empty while
  // the current tab has no file.
  String ExternalTargetName(bool fromListPopup) const;

  // app/window/MainPeers.cpp: the window lists, the merge under way and the answer being sent.
  struct TPeerState;
  struct TPeerStateDeleter {
    void operator()(TPeerState* state) const;
  };
  std::unique_ptr<TPeerState, TPeerStateDeleter> FPeers;
};

// The one main window while it exists.
extern TMainForm* MainForm;
