// Program windows working together, inside one test process: two main windows can live
// side by side here (each is a program window of this executable), and plain windows of
// the test stand in for another window where a test needs to see or forge the messages.
#include "tests/app/window/MainFormFixture.h"

#include <map>
#include <memory>
#include <set>

#include "QdUnits/controls/QdPngButton.h"
#include "app/formats/FileListStream.h"
#include "app/formats/PeerChunks.h"
#include "app/window/QdProcessList.h"
#include "platform/ui/Hints.h"

namespace {

using Bytes = std::vector<uint8_t>;

const UINT kPeerRequest = TMainForm::WM_PEER_REQUEST;

// A plain top-level window of the test: visible and titled, so the program counts it as
// one of its windows. Messages go to OnMessage when it is set.
class THelperWindow {
 public:
  using THandler = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

  explicit THelperWindow(const String& title, DWORD exStyle = 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KpMainPeersTestHelper";
    RegisterClassW(&wc);
    FHandle = CreateWindowExW(exStyle, wc.lpszClassName, W(title), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 160,
                              90, nullptr, nullptr, wc.hInstance, this);
  }
  ~THelperWindow() {
    if (IsWindow(FHandle)) DestroyWindow(FHandle);
  }
  THelperWindow(const THelperWindow&) = delete;
  THelperWindow& operator=(const THelperWindow&) = delete;

  HWND Handle() const { return FHandle; }
  THandler OnMessage;

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrW(wnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<THelperWindow*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (self && self->OnMessage && (msg == kPeerRequest || msg == WM_COPYDATA || msg == WM_CLOSE))
      return self->OnMessage(msg, wParam, lParam);
    return DefWindowProcW(wnd, msg, wParam, lParam);
  }

  HWND FHandle = nullptr;
};

// What a window of the test was sent.
struct TReceived {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  ULONG_PTR DataKind = 0;
  Bytes Data;
};

TReceived Record(UINT msg, WPARAM wParam, LPARAM lParam) {
  TReceived r;
  r.Msg = msg;
  r.WParam = wParam;
  r.LParam = lParam;
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    r.DataKind = data->dwData;
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    r.Data.assign(bytes, bytes + data->cbData);
  }
  return r;
}

LRESULT SendCopyData(HWND to, HWND from, ULONG_PTR kind, const Bytes& bytes) {
  COPYDATASTRUCT data{kind, static_cast<DWORD>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
  return SendMessageW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data));
}

LRESULT SendRequest(HWND to, HWND from, LPARAM what) {
  return SendMessageW(to, kPeerRequest, reinterpret_cast<WPARAM>(from), what);
}

// A payload of one list holding the files (the first current), as a window sends it.
Bytes PayloadOf(const std::vector<String>& files, const String& folder = {}) {
  TQdFileList list;
  for (const String& file : files) list.AddItemFromFileName(file);
  list.FItemIndex = files.empty() ? -1 : 0;
  list.FSrcDir = folder;
  return BuildFileListManagerStream(std::vector<TFileListBytes>{list.SaveToBytes()});
}

// Every file name of every list the window holds (open tabs and closed ones).
std::multiset<String> AllFiles(const TMainForm& form) {
  std::multiset<String> files;
  const TQdFileListManager& manager = form.FileListManager();
  for (int i = 0; i < manager.Count(); ++i)
    for (int j = 0; j < manager[i]->Count(); ++j) files.insert(manager[i]->Items(j)->FFileName);
  return files;
}

std::multiset<String> Union(std::multiset<String> a, const std::multiset<String>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

bool Below(HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); }

}  // namespace

class MainPeersTest : public MainFormTest {
 protected:
  void TearDown() override {
    for (TMainForm* form : FOthers) {
      form->Close();
      form->Free();
    }
    FOthers.clear();
    MainFormTest::TearDown();
    // Windows told to quit asked the loop to end: the tests go on.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    Application().ResetTerminated();
  }

  // Another main window beside the fixture's.
  TMainForm& OpenOther(std::vector<String> args, bool show = true) {
    TMainFormParams params;
    params.CommandLine = std::move(args);
    params.ExeDir = PathText(SDir / "exe") + u"\\";
    params.KeyFileName = PathText(SDir / "KolaPeek2.key");
    TMainForm* form = Application().CreateForm<TMainForm>(params);
    FOthers.push_back(form);
    form->SetBounds(120, 80, 600, 400);
    // Forms after the application's first are owned by it; a program window is not.
    SetWindowLongPtrW(form->Handle(), GWLP_HWNDPARENT, 0);
    if (show) form->Show();
    Pump();
    return *form;
  }

  // The box a failed merge shows.
  static String MergeWarning() { return MsgErrorCannotMergeWindow + u"\r\n\r\n" + MsgWarnExit; }

  static int TabCount(const TMainForm& form) { return form.TabSet201->Tabs().Count(); }

  // The Window menu's items after Switch and Merge and the separator.
  static std::vector<TMenuItem*> WindowItems(TMainForm& form) {
    TMenuItem& menu = *form.FindMenuItem(u"Window1");
    std::vector<TMenuItem*> items;
    for (int i = 3; i < menu.Count(); ++i) items.push_back(&menu.Items(i));
    return items;
  }

  std::vector<TMainForm*> FOthers;
};

// ---------------------------------------------------------------------------
// The Window menu and switching

TEST_F(MainPeersTest, WindowMenuListsTheProgramWindowsWithThisOneChecked) {
  TMainForm& form = Open({Path("a.txt")});
  form.Window1Click();
  TMenuItem& menu = *form.FindMenuItem(u"Window1");
  ASSERT_EQ(form.SameExeWindows(), std::vector<HWND>{form.Handle()});
  ASSERT_EQ(menu.Count(), 4);
  EXPECT_TRUE(menu.Items(2).IsLine());
  EXPECT_FALSE(form.FindMenuItem(u"SwitchWindow1")->Enabled());
  EXPECT_FALSE(form.FindMenuItem(u"MergeWindows1")->Enabled());
  EXPECT_TRUE(menu.Items(3).Checked());
  wchar_t caption[300] = {};
  GetWindowTextW(form.Handle(), caption, 300);
  EXPECT_EQ(menu.Items(3).Caption(), u"1: " + ToString(caption));

  THelperWindow other(u"KolaPeek2 other window");
  form.Window1Click();
  const std::vector<HWND> windows = form.SameExeWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_TRUE(form.FindMenuItem(u"SwitchWindow1")->Enabled());
  EXPECT_TRUE(form.FindMenuItem(u"MergeWindows1")->Enabled());
  // Opening again replaces the list rather than adding to it.
  form.Window1Click();
  const std::vector<TMenuItem*> items = WindowItems(form);
  ASSERT_EQ(items.size(), 2u);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->Checked(), windows[i] == form.Handle()) << i;
    EXPECT_EQ(items[i]->Tag(), static_cast<int>(i));
    const String title = windows[i] == other.Handle() ? u"KolaPeek2 other window" : ToString(caption);
    EXPECT_EQ(items[i]->Caption(), IntToStr(static_cast<int>(i) + 1) + u": " + title);
  }
}

// A hint on screen is no program window: the Window menu lists only the main window.
TEST_F(MainPeersTest, AHintOnScreenIsNotAProgramWindow) {
  TMainForm& form = Open({Path("a.txt"), Path("b.txt")});
  THintController& hints = Application().Hints();
  TControl& button = *form.PngButton302;
  ASSERT_FALSE(button.Hint().empty());
  button.SetShowHint(true);
  hints.MouseMoved(&button, button.ClientToScreen({2, 2}));
  hints.ActivateHint();
  ASSERT_TRUE(hints.HintShowing());
  const HWND hint = hints.HintWindow()->Handle();
  ASSERT_TRUE(IsWindowVisible(hint));
  EXPECT_EQ(GetWindow(hint, GW_OWNER), form.Handle());

  form.Window1Click();
  EXPECT_EQ(form.SameExeWindows(), std::vector<HWND>{form.Handle()});
  ASSERT_EQ(WindowItems(form).size(), 1u);
  EXPECT_TRUE(WindowItems(form)[0]->Checked());
  hints.CancelHint();
}

TEST_F(MainPeersTest, SwitchingVisitsEveryWindowAndRestoresAMinimisedOne) {
  TMainForm& form = Open({Path("a.txt")});
  THelperWindow first(u"KolaPeek2 first"), second(u"KolaPeek2 second");
  ShowWindow(second.Handle(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(second.Handle()));

  std::set<HWND> visited;
  for (int i = 0; i < 3; ++i) {
    form.Window1Click();
    const HWND lowest = form.SameExeWindows().back();
    form.Action(u"ActWindowSwitchWindow").Execute();
    Pump();
    EXPECT_FALSE(IsIconic(lowest)) << i;
    form.Window1Click();
    // The window switched to is now on top of the program's windows.
    EXPECT_EQ(form.SameExeWindows().front(), lowest) << i;
    visited.insert(lowest);
  }
  EXPECT_EQ(visited, (std::set<HWND>{form.Handle(), first.Handle(), second.Handle()}));

  // An item of the window list switches to its window.
  ShowWindow(first.Handle(), SW_MINIMIZE);
  form.Window1Click();
  for (TMenuItem* item : WindowItems(form))
    if (form.SameExeWindows()[static_cast<size_t>(item->Tag())] == first.Handle()) item->Click();
  EXPECT_FALSE(IsIconic(first.Handle()));
}

// ---------------------------------------------------------------------------
// Merging

// The other window's lists arrive whole: a folder tab, loose files with their kinds,
// thumbnails and view states, a closed tab as an open one; its empty tab does not come,
// and the other window is told to quit.
TEST_F(MainPeersTest, MergeTakesEveryListWithFilesAndTheOtherWindowQuits) {
  TMainForm& form = Open({Path("a.txt")});
  TMainForm& other = OpenOther({PathText(SDir / "folder")});
  // A closed tab with a file, loose files in a tab of their own, then an empty tab.
  other.ActTabOpenNewTabExecute();
  other.OpenFiles({Path("d.png")});
  other.CloseTab(other.TabSet201->TabIndex());
  other.ActTabOpenNewTabExecute();
  other.OpenFiles({Path("c.png")});
  other.OpenFiles({Path("b.dat")});
  const int looseTab = other.TabSet201->TabIndex();
  other.ActTabOpenNewTabExecute();
  other.TabSet201->SetTabIndex(looseTab);
  Pump();
  TQdFileList& loose = *other.CurrentFileList();
  ASSERT_EQ(loose.Count(), 2);
  ASSERT_TRUE(other.BinaryView201->Visible());
  // The view state the file has on screen now, never saved by leaving it.
  other.BinaryView201->JumpToAddress(0x123);
  const int64_t address = other.BinaryView201->CurrentAddress();
  ASSERT_NE(address, 0);
  // A thumbnail, and the sender's own icon numbers.
  TQdFileItem& png = *loose.Items(0);
  png.FThumbnailBmp->SetPixelFormat(pf24bit);
  png.FThumbnailBmp->SetSize(3, 2);
  png.FThumbnailBmp->ScanLine(1)[3] = 0x56;
  png.FIconIndex = 7;
  loose.FImageList = reinterpret_cast<HIMAGELIST>(0x4321);
  const int tabsBefore = TabCount(form);
  const std::multiset<String> expected = Union(AllFiles(form), AllFiles(other));

  form.Action(u"ActWindowMergeWindows").Execute();
  Pump();

  EXPECT_TRUE(FBoxes.empty());
  EXPECT_TRUE(other.StopFlag().load());  // told to quit
  EXPECT_EQ(AllFiles(form), expected);
  ASSERT_EQ(TabCount(form), tabsBefore + 3);
  std::map<String, TQdFileList*> byFirstFile;
  for (int i = tabsBefore; i < TabCount(form); ++i) {
    TQdFileList* list = form.GetFileList(i);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FListId, form.TabSet201->Tabs().Items(i)->ID());
    EXPECT_EQ(list->FImageList, nullptr);
    for (int j = 0; j < list->Count(); ++j) EXPECT_EQ(list->Items(j)->FIconIndex, -1);
    byFirstFile[list->Items(0)->FFileName] = list;
  }
  ASSERT_EQ(byFirstFile.size(), 3u);
  const TQdFileList& folder = *byFirstFile.at(PathText(SDir / "folder" / "x9.txt"));
  EXPECT_EQ(folder.FSrcDir, PathText(SDir / "folder"));
  EXPECT_EQ(folder.Count(), 2);
  EXPECT_EQ(byFirstFile.at(Path("d.png"))->Count(), 1);
  const TQdFileList& files = *byFirstFile.at(Path("c.png"));
  ASSERT_EQ(files.Count(), 2);
  EXPECT_EQ(files.Items(0)->FFileType, 104);
  ASSERT_EQ(files.Items(0)->FThumbnailBmp->Width(), 3);
  EXPECT_EQ(files.Items(0)->FThumbnailBmp->ScanLine(1)[3], 0x56);
  EXPECT_EQ(files.Items(1)->FFileType, 0);
  EXPECT_EQ(files.Items(1)->ViewInfo.CurrentAddress, address);
  // The last list that came is the current tab, its file on screen where it was.
  EXPECT_EQ(form.TabSet201->TabIndex(), TabCount(form) - 1);
  EXPECT_EQ(form.CurrentFileList(), &files);
  EXPECT_TRUE(form.BinaryView201->Visible());
  EXPECT_EQ(form.BinaryView201->CurrentAddress(), address);
  EXPECT_EQ(CurrentTab().Caption(), u"b.dat");

  // The sender's icon index meant nothing here: drawn before this window's worker
  // filled it in, the item leaves the canvas as it was.
  TBitmap canvas(40, 40, pf24bit);
  std::fill(canvas.ScanLine(0), canvas.ScanLine(0) + canvas.RowBytes(), 0xEE);
  const Bytes before(canvas.ScanLine(0), canvas.ScanLine(0) + canvas.RowBytes());
  files.DrawSysIco(canvas.Canvas(), TRect{0, 0, 40, 40}, 1);
  EXPECT_EQ(Bytes(canvas.ScanLine(0), canvas.ScanLine(0) + canvas.RowBytes()), before);

  // A window told to quit answers nothing more.
  THelperWindow asker(u"KolaPeek2 asker");
  std::vector<TReceived> received;
  asker.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    received.push_back(Record(msg, w, l));
    return TRUE;
  };
  EXPECT_EQ(SendRequest(other.Handle(), asker.Handle(), TMainForm::PEER_SEND_TABS), 0);
  EXPECT_TRUE(received.empty());
}

// A window whose tabs are all empty sends a list count of 0: no tab comes, and it quits.
TEST_F(MainPeersTest, MergeWithAWindowWithoutFilesAddsNoTab) {
  TMainForm& form = Open({Path("a.txt")});
  TMainForm& other = OpenOther({});
  other.ActTabOpenNewTabExecute();
  THelperWindow spy(u"KolaPeek2 spy", WS_EX_TOPMOST);
  std::vector<TReceived> seen;
  spy.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    seen.push_back(Record(msg, w, l));
    return 0;
  };
  form.Action(u"ActWindowMergeWindows").Execute();
  EXPECT_EQ(TabCount(form), 1);
  EXPECT_TRUE(other.StopFlag().load());
  EXPECT_TRUE(FBoxes.empty());
  // The spy, first in the z-order, was asked too, and named the merging window.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Msg, kPeerRequest);
  EXPECT_EQ(reinterpret_cast<HWND>(seen[0].WParam), form.Handle());
  EXPECT_EQ(seen[0].LParam, TMainForm::PEER_SEND_TABS);
}

// What the window sends: the lists with files only, each current file's view state as
// it is on screen, in pieces when the payload is large; and it quits only when the window
// it sent to says so.
TEST_F(MainPeersTest, AnsweringSendsTheListsWithFilesAndQuitsOnlyWhenTheAskerSaysSo) {
  TMainForm& form = Open({Path("b.dat")});
  form.OpenFiles({Path("a.txt")});
  form.ActFileOpenPriorFileExecute();
  form.ActTabOpenNewTabExecute();
  form.TabSet201->SetTabIndex(0);
  Pump();
  ASSERT_TRUE(form.BinaryView201->Visible());
  form.BinaryView201->JumpToAddress(0x40);
  const int64_t address = form.BinaryView201->CurrentAddress();

  THelperWindow asker(u"KolaPeek2 asker");
  std::vector<TReceived> received;
  LRESULT answer = TRUE;
  asker.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    received.push_back(Record(msg, w, l));
    return answer;
  };
  EXPECT_EQ(SendRequest(form.Handle(), asker.Handle(), TMainForm::PEER_SEND_TABS), TMainForm::PEER_TABS_SENT);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Msg, static_cast<UINT>(WM_COPYDATA));
  EXPECT_EQ(reinterpret_cast<HWND>(received[0].WParam), form.Handle());
  EXPECT_EQ(received[0].DataKind, kPeerWholeData);
  std::vector<std::unique_ptr<TQdFileList>> lists;
  TMemoryStream stream;
  stream.LoadFromBytes(received[0].Data.data(), received[0].Data.size());
  stream.SetPosition(0);
  ReadFileListManagerStream(stream, lists);
  ASSERT_EQ(lists.size(), 1u);  // the empty tab stays home
  ASSERT_EQ(lists[0]->Count(), 2);
  const int shown = lists[0]->IndexOfFileName(Path("b.dat"));
  EXPECT_EQ(lists[0]->FItemIndex, shown);
  EXPECT_EQ(lists[0]->Items(shown)->ViewInfo.CurrentAddress, address);

  // A quit from a window it never sent to, or from the asker once the lists went, is not
  // taken.
  THelperWindow stranger(u"KolaPeek2 stranger");
  SendRequest(form.Handle(), stranger.Handle(), TMainForm::PEER_QUIT);
  SendRequest(form.Handle(), asker.Handle(), TMainForm::PEER_QUIT);
  EXPECT_FALSE(form.StopFlag().load());
  EXPECT_EQ(TabCount(form), 2);

  // An asker that takes the lists and says quit while they arrive makes it quit.
  received.clear();
  asker.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    received.push_back(Record(msg, w, l));
    if (msg == WM_COPYDATA) SendRequest(form.Handle(), asker.Handle(), TMainForm::PEER_QUIT);
    return TRUE;
  };
  EXPECT_EQ(SendRequest(form.Handle(), asker.Handle(), TMainForm::PEER_SEND_TABS), TMainForm::PEER_TABS_SENT);
  EXPECT_TRUE(form.StopFlag().load());
}

// A payload of 1 MiB or more goes in pieces below the limit of one message, and the
// merging window puts them together again.
TEST_F(MainPeersTest, ALargePayloadTravelsInPiecesAndArrivesWhole) {
  TMainForm& form = Open({Path("a.txt")});
  TMainForm& other = OpenOther({Path("c.png")});
  TQdFileList& list = *other.CurrentFileList();
  for (int i = 0; i < 3; ++i) list.AddItemFromFileName(Path("d.png"));
  for (int i = 0; i < list.Count(); ++i) {
    TPixelBitmap& bmp = *list.Items(i)->FThumbnailBmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(400, 400);
    bmp.ScanLine(399)[0] = static_cast<uint8_t>(i + 1);
  }

  THelperWindow asker(u"KolaPeek2 asker");
  std::vector<TReceived> received;
  asker.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg != WM_COPYDATA) return 0;
    received.push_back(Record(msg, w, l));
    return TRUE;
  };
  EXPECT_EQ(SendRequest(other.Handle(), asker.Handle(), TMainForm::PEER_SEND_TABS), TMainForm::PEER_TABS_SENT);
  ASSERT_GE(received.size(), 2u);
  TPeerChunkAssembler assembler;
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].DataKind, kPeerChunkData);
    EXPECT_LT(received[i].Data.size(), kPeerMessageLimit);
    EXPECT_EQ(assembler.Receive(received[i].DataKind, received[i].Data), i + 1 == received.size());
  }
  EXPECT_GE(assembler.TakePayload().size(), kPeerMessageLimit);
  EXPECT_FALSE(other.StopFlag().load());

  form.Action(u"ActWindowMergeWindows").Execute();
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_TRUE(other.StopFlag().load());
  ASSERT_EQ(TabCount(form), 2);
  const TQdFileList& merged = *form.GetFileList(1);
  ASSERT_EQ(merged.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(merged.Items(i)->FThumbnailBmp->Width(), 400);
    EXPECT_EQ(merged.Items(i)->FThumbnailBmp->ScanLine(399)[0], i + 1);
  }
}

// Lists too large to send stay where they are: the merge warns, no tab comes, and the
// other window keeps them and stays, whether the first list or only the whole payload is
// over the cap. Within the cap the same lists come.
TEST_F(MainPeersTest, AnAnswerTooLargeToSendGivesTheWarningAndTheOtherWindowStays) {
  TMainForm& form = Open({Path("a.txt")});
  TMainForm& other = OpenOther({Path("c.png"), Path("b.dat")});
  other.ActTabOpenNewTabExecute();
  other.OpenFiles({Path("d.png")});
  const std::multiset<String> files = AllFiles(other);

  // The size of the whole answer, as a window that only looks at it sees it.
  size_t payloadSize = 0;
  {
    THelperWindow asker(u"KolaPeek2 asker");
    asker.OnMessage = [&](UINT msg, WPARAM, LPARAM l) -> LRESULT {
      if (msg == WM_COPYDATA) payloadSize = reinterpret_cast<const COPYDATASTRUCT*>(l)->cbData;
      return TRUE;
    };
    ASSERT_EQ(SendRequest(other.Handle(), asker.Handle(), TMainForm::PEER_SEND_TABS), TMainForm::PEER_TABS_SENT);
  }
  ASSERT_GT(payloadSize, 64u);

  for (size_t cap : {size_t{64}, payloadSize - 1}) {
    SCOPED_TRACE(cap);
    other.PeerPayloadCap = cap;
    FBoxes.clear();
    form.Action(u"ActWindowMergeWindows").Execute();
    EXPECT_EQ(FBoxes, std::vector<String>{MergeWarning()});
    EXPECT_EQ(TabCount(form), 1);
    EXPECT_FALSE(other.StopFlag().load());
    EXPECT_EQ(AllFiles(other), files);
  }

  other.PeerPayloadCap = payloadSize;
  FBoxes.clear();
  form.Action(u"ActWindowMergeWindows").Execute();
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_EQ(TabCount(form), 3);
  EXPECT_TRUE(other.StopFlag().load());
}

// Messages nobody asked for, or that name a window they may not, change nothing.
TEST_F(MainPeersTest, ForgedMessagesChangeNothing) {
  TMainForm& form = Open({Path("a.txt")});
  THelperWindow stranger(u"KolaPeek2 stranger");
  std::vector<TReceived> received;
  stranger.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    received.push_back(Record(msg, w, l));
    return TRUE;
  };
  const Bytes payload = PayloadOf({Path("c.png")});

  // Lists nobody asked for, in one piece or as the first of several.
  EXPECT_EQ(SendCopyData(form.Handle(), stranger.Handle(), kPeerWholeData, payload), 0);
  Bytes chunk = {static_cast<uint8_t>(payload.size()), 0, 0, 0, 0, 0, 0, 0};
  chunk.insert(chunk.end(), payload.begin(), payload.end());
  EXPECT_EQ(SendCopyData(form.Handle(), stranger.Handle(), kPeerChunkData, chunk), 0);
  // A quit from a window it never sent its lists to.
  SendRequest(form.Handle(), stranger.Handle(), TMainForm::PEER_QUIT);
  SendRequest(form.Handle(), nullptr, TMainForm::PEER_QUIT);
  // Another request code.
  EXPECT_EQ(SendRequest(form.Handle(), stranger.Handle(), 1234), 0);
  EXPECT_EQ(TabCount(form), 1);
  EXPECT_EQ(AllFiles(form), std::multiset<String>{Path("a.txt")});
  EXPECT_FALSE(form.StopFlag().load());

  // A request naming no window of this program, or the window itself, is not answered.
  HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, stranger.Handle(),
                               nullptr, nullptr, nullptr);
  HWND owned = CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, stranger.Handle(),
                               nullptr, nullptr, nullptr);
  HWND gone = CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(child && owned && gone);
  DestroyWindow(gone);
  for (HWND named : {HWND{}, child, owned, gone, form.Handle(), GetDesktopWindow()})
    EXPECT_EQ(SendRequest(form.Handle(), named, TMainForm::PEER_SEND_TABS), 0) << named;
  EXPECT_TRUE(received.empty());
  DestroyWindow(owned);

  // While it merges: a piece from a window it did not ask, or a dwData of neither kind
  // from the one it asked, is not taken either.
  THelperWindow asked(u"KolaPeek2 asked", WS_EX_TOPMOST);
  std::vector<LRESULT> results;
  asked.OnMessage = [&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg != kPeerRequest) return 0;
    const HWND merging = reinterpret_cast<HWND>(w);
    results.push_back(SendCopyData(merging, stranger.Handle(), kPeerWholeData, payload));
    for (ULONG_PTR kind : {ULONG_PTR{2}, ULONG_PTR{0xFFFF}})
      results.push_back(SendCopyData(merging, asked.Handle(), kind, payload));
    return 0;
  };
  form.Action(u"ActWindowMergeWindows").Execute();
  EXPECT_EQ(results, (std::vector<LRESULT>{0, 0, 0}));
  EXPECT_EQ(TabCount(form), 1);
  EXPECT_TRUE(FBoxes.empty());
  // No quit went anywhere.
  for (const TReceived& r : received) EXPECT_NE(r.LParam, TMainForm::PEER_QUIT);
}

// Lists that do not read give the merge warning, no tab, and no quit for the sender.
TEST_F(MainPeersTest, ABadPayloadGivesTheWarningAndNoTab) {
  TMainForm& form = Open({Path("a.txt")});
  const Bytes good = PayloadOf({Path("c.png"), Path("d.png")});
  const TFileListBytes list = [&] {
    TQdFileList l;
    l.AddItemFromFileName(Path("b.dat"));
    return l.SaveToBytes();
  }();
  auto withCount = [&](uint32_t count) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(count >> (8 * i));
    return b;
  };
  // A good list in front of one whose item is cut short: neither becomes a tab.
  TFileListBytes cutItem = list;
  cutItem.resize(cutItem.size() - 10);
  // The payload's frame is whole, the list's thumbnail is no picture.
  TQdFileList withThumbnail;
  withThumbnail.AddItemFromFileName(Path("c.png"));
  withThumbnail.Items(0)->FThumbnailBmp->SetSize(2, 2);
  TFileListBytes badPicture = withThumbnail.SaveToBytes();
  const char bm[] = "BM";
  auto at = std::search(badPicture.begin(), badPicture.end(), bm, bm + 2);
  ASSERT_NE(at, badPicture.end());
  at[0] = 'X';

  struct Case {
    const char* Name;
    ULONG_PTR Kind;
    Bytes Message;
  };
  Bytes lyingChunk = {0xFF, 0xFF, 0, 0, 4, 0, 0, 0, 1, 2, 3};  // starts past the first byte
  const Case cases[] = {
      {"cut short", kPeerWholeData, Bytes(good.begin(), good.end() - 1)},
      {"count beyond the lists", kPeerWholeData, withCount(2)},
      {"negative count", kPeerWholeData, withCount(0xFFFFFFFF)},
      {"bytes after the last list", kPeerWholeData, [&] { Bytes b = good; b.push_back(0); return b; }()},
      {"good list, then a cut item", kPeerWholeData, BuildFileListManagerStream(std::vector<TFileListBytes>{list, cutItem})},
      {"thumbnail that is no picture", kPeerWholeData, BuildFileListManagerStream(std::vector<TFileListBytes>{list, badPicture})},
      {"piece out of order", kPeerChunkData, lyingChunk},
  };
  for (const Case& c : cases) {
    THelperWindow sender(u"KolaPeek2 sender", WS_EX_TOPMOST);
    std::vector<TReceived> received;
    sender.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      received.push_back(Record(msg, w, l));
      if (msg == kPeerRequest && l == TMainForm::PEER_SEND_TABS)
        SendCopyData(reinterpret_cast<HWND>(w), sender.Handle(), c.Kind, c.Message);
      return 0;
    };
    FBoxes.clear();
    form.Action(u"ActWindowMergeWindows").Execute();
    EXPECT_EQ(FBoxes, std::vector<String>{MergeWarning()}) << c.Name;
    EXPECT_EQ(TabCount(form), 1) << c.Name;
    EXPECT_EQ(AllFiles(form), std::multiset<String>{Path("a.txt")}) << c.Name;
    ASSERT_EQ(received.size(), 1u) << c.Name;  // the request only: no quit
  }

  // The same way, a payload that reads makes its tabs and tells the sender to quit.
  THelperWindow sender(u"KolaPeek2 sender", WS_EX_TOPMOST);
  std::vector<TReceived> received;
  sender.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    received.push_back(Record(msg, w, l));
    if (msg == kPeerRequest && l == TMainForm::PEER_SEND_TABS)
      SendCopyData(reinterpret_cast<HWND>(w), sender.Handle(), kPeerWholeData, good);
    return 0;
  };
  FBoxes.clear();
  form.Action(u"ActWindowMergeWindows").Execute();
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_EQ(TabCount(form), 2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].Msg, kPeerRequest);
  EXPECT_EQ(received[1].LParam, TMainForm::PEER_QUIT);
  EXPECT_EQ(reinterpret_cast<HWND>(received[1].WParam), form.Handle());
}

// A merging window answers another merging window only when the asker comes first by
// the fixed rule (lower process id, then lower window handle); else it refuses at once.
TEST_F(MainPeersTest, AMergingWindowAnswersOnlyAnAskerThatComesFirst) {
  Open({Path("a.txt")});
  TMainForm& a = *FForm;
  TMainForm& b = OpenOther({Path("b.dat")}, false);
  THelperWindow relay(u"KolaPeek2 relay", WS_EX_TOPMOST);
  TMainForm* other = nullptr;
  std::vector<LRESULT> results;
  // Asked by the merging window, the relay has it asked in turn on behalf of the other.
  relay.OnMessage = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPeerRequest && l == TMainForm::PEER_SEND_TABS)
      results.push_back(SendRequest(reinterpret_cast<HWND>(w), other->Handle(), TMainForm::PEER_SEND_TABS));
    return 0;
  };
  for (TMainForm* merging : {&a, &b}) {
    other = merging == &a ? &b : &a;
    other->Hide();
    merging->Show();
    Pump();
    results.clear();
    const std::multiset<String> files = AllFiles(*merging);
    merging->ActWindowMergeWindowsExecute();
    ASSERT_EQ(results.size(), 1u);
    // An answer the other window did not ask for is not taken there: no quit comes back.
    if (Below(other->Handle(), merging->Handle()))
      EXPECT_NE(results[0], TMainForm::PEER_REFUSED);
    else
      EXPECT_EQ(results[0], TMainForm::PEER_REFUSED);
    EXPECT_EQ(AllFiles(*merging), files);
    EXPECT_FALSE(merging->StopFlag().load());
  }
}

// Two windows merging each other at once: one gives way, and all tabs end up in the
// other.
TEST_F(MainPeersTest, TwoWindowsMergingEachOtherLoseNoTab) {
  TMainForm& a = Open({Path("a.txt")});
  TMainForm& b = OpenOther({Path("b.dat"), PathText(SDir / "folder")});
  const std::multiset<String> all = Union(AllFiles(a), AllFiles(b));
  // The first window asked sets the second one merging while the first waits.
  THelperWindow relay(u"KolaPeek2 relay", WS_EX_TOPMOST);
  bool started = false;
  relay.OnMessage = [&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == kPeerRequest && reinterpret_cast<HWND>(w) == a.Handle() && !started) {
      started = true;
      b.ActWindowMergeWindowsExecute();
    }
    return 0;
  };
  a.ActWindowMergeWindowsExecute();
  ASSERT_TRUE(started);
  TMainForm& winner = Below(a.Handle(), b.Handle()) ? a : b;
  TMainForm& loser = &winner == &a ? b : a;
  EXPECT_EQ(AllFiles(winner), all);
  EXPECT_FALSE(winner.StopFlag().load());
  EXPECT_TRUE(loser.StopFlag().load());
  EXPECT_TRUE(FBoxes.empty());
}

// A window closed while it merges asks no further window.
TEST_F(MainPeersTest, AWindowClosedWhileMergingAsksNoFurtherWindow) {
  TMainForm& form = Open({Path("a.txt")});
  TMainForm& other = OpenOther({Path("b.dat")});
  THelperWindow closer(u"KolaPeek2 closer", WS_EX_TOPMOST);
  closer.OnMessage = [&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == kPeerRequest) PostMessageW(reinterpret_cast<HWND>(w), WM_CLOSE, 0, 0);
    return 0;
  };
  THelperWindow later(u"KolaPeek2 later");
  int asked = 0;
  later.OnMessage = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == kPeerRequest) ++asked;
    return 0;
  };
  const std::multiset<String> files = AllFiles(other);
  form.ActWindowMergeWindowsExecute();
  EXPECT_TRUE(form.StopFlag().load());
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(other.StopFlag().load());
  EXPECT_EQ(AllFiles(other), files);
  EXPECT_EQ(TabCount(form), 1);
}

// Quit all closes the other windows from the lowest in the z-order up, a window that
// does not close holding the rest no longer than the bound, and this window last.
TEST_F(MainPeersTest, QuitAllClosesTheLowestFirstAndThisWindowLast) {
  TMainForm& form = Open({Path("a.txt")});
  form.PeerWaitMs = 300;
  std::vector<HWND> closed;
  std::vector<bool> formOpenThen;
  auto closing = [&](THelperWindow& window, bool goes) {
    window.OnMessage = [&, goes](UINT msg, WPARAM, LPARAM) -> LRESULT {
      if (msg != WM_CLOSE) return 0;
      closed.push_back(window.Handle());
      formOpenThen.push_back(!form.StopFlag().load());
      if (goes) DestroyWindow(window.Handle());
      return 0;
    };
  };
  THelperWindow top(u"KolaPeek2 top"), middle(u"KolaPeek2 middle"), stays(u"KolaPeek2 stays");
  closing(top, true);
  closing(middle, false);
  closing(stays, true);
  const HWND handles[] = {top.Handle(), middle.Handle(), stays.Handle()};
  SetWindowPos(form.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND after = form.Handle();
  for (HWND h : handles) {
    SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = h;
  }

  form.Action(u"ActFileQuitAll").Execute();
  // Against the order the window found the windows in as it began.
  std::vector<HWND> expected = form.SameExeWindows();
  ASSERT_EQ(expected.size(), 4u);
  std::reverse(expected.begin(), expected.end());
  expected.erase(std::find(expected.begin(), expected.end(), form.Handle()));
  EXPECT_EQ(closed, expected);
  EXPECT_EQ(formOpenThen, std::vector<bool>(3, true));
  EXPECT_TRUE(PumpUntil([&] { return form.StopFlag().load(); }, 120000));
  // From the bottom up, as the windows were stacked.
  EXPECT_EQ(closed, (std::vector<HWND>{stays.Handle(), middle.Handle(), top.Handle()}));
}
