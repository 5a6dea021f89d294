// The main window's Edit menu, its jump and find bars, the position field and the hex and
// text views' context menus and links, driven through the window's actions, keys and
// mouse messages.
#include "tests/app/window/MainFormFixture.h"
#include "tests/platform/ui/WindowCapture.h"

#include <winioctl.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "QdUnits/controls/QdSpinEdit.h"
#include "platform/base/Format.h"

namespace {

// The clipboard read and written with the system's own calls, each opening closed again.
String ClipboardText() {
  String text;
  // When the clipboard can't be opened, a marker text comes back rather than an empty string, so a
  // busy clipboard never compares equal to an expected empty result.
  if (!OpenClipboard(nullptr)) return u"<clipboard busy>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    // The locked pointer is only good until GlobalUnlock, so the characters are copied into the
    // result first.
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Gives -1 when the clipboard can't be opened, so a check for zero formats or for more than zero
// fails instead of passing on a busy clipboard.
int ClipboardFormats() {
  if (!OpenClipboard(nullptr)) return -1;
  const int count = CountClipboardFormats();
  CloseClipboard();
  return count;
}

// SetUp calls this, so each test starts with nothing on the clipboard.
bool EmptyTheClipboard() {
  if (!OpenClipboard(nullptr)) return false;
  const bool emptied = EmptyClipboard();
  CloseClipboard();
  return emptied;
}

// Opens the clipboard for the given window and empties it before SetClipboardData.
bool PutClipboardText(HWND owner, const String& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  // The size includes the terminating null: "kept" has 4 characters, which gives (4 + 1) * 2 = 10
  // bytes.
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool put = false;
  if (memory) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the system owns the memory. Only when it fails is the block
    // freed here.
    put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!put) GlobalFree(memory);
  }
  CloseClipboard();
  return put;
}

// Another thread holds the clipboard open while the object lives.
class TClipboardHolder {
 public:
  // The constructor returns only once the worker thread has tried OpenClipboard and set FState to
  // 1 or -1, so Held() gives a settled answer straight away.
  TClipboardHolder()
      : FThread([this] {
          const bool held = OpenClipboard(nullptr);
          std::unique_lock lock(FMutex);
          FState = held ? 1 : -1;
          FChanged.notify_all();
          // The thread keeps the clipboard open until the destructor sets FRelease. Meanwhile
          // OpenClipboard fails on any other thread, which is how a copy is made to fail.
          FChanged.wait(lock, [this] { return FRelease; });
          // The clipboard is closed on the same thread that opened it, and only if that open
          // succeeded.
          if (held) CloseClipboard();
        }) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FState != 0; });
  }
  ~TClipboardHolder() {
    {
      // FRelease is set under the mutex so the waiting thread can't miss it between its check and
      // its wait. Notify then join, so the clipboard is closed again before the destructor
      // returns.
      std::lock_guard lock(FMutex);
      FRelease = true;
    }
    FChanged.notify_all();
    FThread.join();
  }
  TClipboardHolder(const TClipboardHolder&) = delete;
  TClipboardHolder& operator=(const TClipboardHolder&) = delete;

  bool Held() {
    std::lock_guard lock(FMutex);
    return FState == 1;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  int FState = 0;  // 1 held, -1 refused
  bool FRelease = false;
  std::thread FThread;  // last: it starts once the rest is set up
};

// A file time set to a whole millisecond (a local time), so that the text of it is exact.
void SetLastWriteTime(const fs::path& path, const SYSTEMTIME& local) {
  FILETIME localTime, utc;
  // The local time is turned into a file time and then into UTC, since SetFileTime stores UTC. A
  // failing assertion returns from this void function early.
  ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
  ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Only the last write time is passed. Creation and access times are left as they are.
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
  CloseHandle(file);
}

// The file's last write time as the system gives it, in local time.
String LastWriteText(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Gives "?" when the attributes can't be read. That can never match a real time text, so a
  // comparison with it fails.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return u"?";
  FILETIME local;
  SYSTEMTIME t;
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &t);
  // Zero-padded fields with milliseconds, e.g. 2021-03-04 05:06:07.089 for a time set with
  // wMilliseconds = 89.
  return Format(u"%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d",
                {int{t.wYear}, int{t.wMonth}, int{t.wDay}, int{t.wHour}, int{t.wMinute}, int{t.wSecond},
                 int{t.wMilliseconds}});
}

// A PNG of one colour with a pHYs chunk of the given dots per metre.
std::vector<uint8_t> PngWithResolution(int width, int height, uint32_t dotsPerMetre) {
  std::vector<uint8_t> png = SolidPng(width, height, 0x10, 0x80, 0x10);
  std::vector<uint8_t> phys;
  // The pHYs payload is nine bytes: the X and then the Y dots per metre, each as a big-endian
  // 32-bit value, then the unit byte. 3780 goes in as 00 00 0E C4 twice.
  for (int i = 0; i < 2; ++i)
    for (int shift = 24; shift >= 0; shift -= 8) phys.push_back(static_cast<uint8_t>(dotsPerMetre >> shift));
  phys.push_back(1);
  std::vector<uint8_t> chunk;
  PutChunk(chunk, "pHYs", phys);
  // 33 bytes is the 8-byte PNG signature plus the IHDR chunk (4 length, 4 type, 13 data, 4 CRC),
  // so pHYs comes right after IHDR as PNG requires.
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
  return png;
}

void Put(std::vector<uint8_t>& bytes, size_t at, std::string_view text) {
  // Copies without a terminator. The caller keeps the text within the vector, since nothing here
  // checks the end.
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

class MainEditTest : public MainFormTest {
 protected:
  // The files are written once for the whole suite. Each test opens them read-only, except that
  // the file-info test resets two write times and the 64 GiB test creates and removes its own
  // file.
  static void SetUpTestSuite() {
    MainFormTest::SetUpTestSuite();
    fs::create_directories(Dir());
    // Binary (a control byte first, zeros around): the characters 0d0a at 0x20, the bytes
    // 0D 0A at 0x40, ABC at 0x60 and abc at 0x80.
    std::vector<uint8_t> find(0x100, 0);
    find[0] = 0x01;
    Put(find, 0x20, "0d0a");
    Put(find, 0x40, "\r\n");
    Put(find, 0x60, "ABC");
    Put(find, 0x80, "abc");
    WriteFile(Dir() / "find.dat", find);
    // Four CRLF lines. The short "ab" on the second line is what the jump bar's column tests rely
    // on.
    std::ofstream(Dir() / "lines.txt", std::ios::binary) << "0123456789\r\nab\r\n0123456789\r\nend\r\n";
    // "ABC" on the first line and "abc" on the second let the text find test tell a case-blind
    // search by where the caret lands.
    std::ofstream(Dir() / "case.txt", std::ios::binary) << "xyz ABC\r\nabc end\r\n";
    std::ofstream(Dir() / "links.txt", std::ios::binary) << "go http://example.com/page now\r\n"
                                                         << "mail me@example.org please\r\n";
    std::ofstream(Dir() / "info.txt", std::ios::binary) << "details\r\n";
    // 3780 dots per metre is about 96 dots per inch, the resolution the file-info test expects to
    // see copied.
    WriteFile(Dir() / "info.png", PngWithResolution(40, 30, 3780));  // 96 dots per inch
    // Large enough that, unscaled, the image view has both scroll bars to move.
    WriteFile(Dir() / "big.png", SolidPng(1500, 1200, 0x20, 0x40, 0x60));
  }

  static fs::path Dir() { return SDir / "MainEditTest"; }
  static String File(const char* name) { return PathText(Dir() / name); }

  void SetUp() override {
    MainFormTest::SetUp();
    // An assertion here, so a test never starts while something else holds the clipboard.
    ASSERT_TRUE(EmptyTheClipboard());
  }

  void Run(const char16_t* action) {
    // The pump lets the messages the action posts be handled before the caller checks the result.
    FForm->Action(action).Execute();
    Pump();
  }

  // Types the text into the find box and presses Enter there.
  void Find(const String& text) {
    // The panel is toggled only when hidden, because the same action would hide a visible one.
    if (!FForm->Panel202->Visible()) Run(u"ActEditToggleShowFindPanel");
    FForm->HistoryEdit201->SetText(text);
    SendKey(*FForm->HistoryEdit201, VK_RETURN);
    Pump();
  }

  // The first byte of the hex view's selection, -1 when nothing is selected.
  int64_t SelectedFirst() const {
    const TQdByteRange range = FForm->BinaryView201->SelectedRange();
    // The range's First is the lowest selected byte, and Last is inclusive.
    return range.Empty() ? -1 : range.First;
  }

  // A client point of the text view whose character is at, found through the view's own
  // mapping (nothing about the font is assumed).
  TPoint PointOf(TQdCoord at) {
    TQdTextView& view = *FForm->TextView201;
    // Every client pixel is tried in order and the first one the view maps to the character wins,
    // so this costs one mapping call per pixel in the worst case.
    for (int y = 0; y < view.ClientHeight(); ++y)
      for (int x = 0; x < view.ClientWidth(); ++x) {
        const TQdCoord c = view.GetCharCoordFromMouse(x, y);
        if (c.X == at.X && c.Y == at.Y) return {x, y};
      }
    ADD_FAILURE() << "no point shows (" << at.X << ", " << at.Y << ")";
    return {-1, -1};
  }

  // Opens links.txt painted, so that the view knows its links.
  TMainForm& OpenLinks() {
    TMainForm& form = Open({File("links.txt")});
    // Painting is forced before pumping, since the view finds its links while it draws.
    form.TextView201->Invalidate();
    UpdateWindow(form.TextView201->Handle());
    Pump();
    form.PopupMenu1->SetAutoPopup(false);  // a context menu that got through must not block
    return form;
  }

  // Characters of links.txt: inside the URL, inside the mail address, plain text.
  static constexpr TQdCoord kOnUrl{10, 0};
  static constexpr TQdCoord kOnMail{8, 1};
  static constexpr TQdCoord kPlain{2, 1};
};

// ---------------------------------------------------------------------------
// The Edit menu

TEST_F(MainEditTest, EditMenuStatesFollowTheFileAndItsView) {
  struct Case {
    const char* file;
    bool hasFile;
    bool notImage;
  };
  // No file disables every item. The text and binary files enable all of them. The PNG enables
  // only the file commands, not the bars or Select All.
  const Case cases[] = {{nullptr, false, false}, {"a.txt", true, true}, {"b.dat", true, true}, {"c.png", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    TMainForm& form = Open(c.file ? std::vector<String>{Path(c.file)} : std::vector<String>{});
    // The menu's click handler runs first, since the item states are checked only after it.
    form.Edit1Click();
    for (const char16_t* name : {u"CopyContent1", u"CopyFileInfo1", u"JumpToTop1", u"JumpToEnd1"})
      EXPECT_EQ(form.FindMenuItem(name)->Enabled(), c.hasFile) << ToUtf8(name);
    for (const char16_t* name : {u"ToggleShowJumpPanel1", u"ToggleShowFindPanel1", u"SelectAll1"})
      EXPECT_EQ(form.FindMenuItem(name)->Enabled(), c.notImage) << ToUtf8(name);
    EXPECT_FALSE(form.FindMenuItem(u"ToggleShowJumpPanel1")->Checked());
    EXPECT_FALSE(form.FindMenuItem(u"ToggleShowFindPanel1")->Checked());
    // Each case closes its window, so the next Open starts from a fresh one.
    CloseWindow();
  }
}

TEST_F(MainEditTest, EditMenuChecksTheVisibleBarsAndOffersDeletingOnlyAFilledClipboard) {
  TMainForm& form = Open({Path("a.txt")});
  form.Edit1Click();
  // SetUp emptied the clipboard, so nothing is there to delete yet.
  EXPECT_FALSE(form.FindMenuItem(u"DeleteClipboard1")->Enabled());
  ASSERT_TRUE(PutClipboardText(form.Handle(), u"something"));
  form.Edit1Click();
  EXPECT_TRUE(form.FindMenuItem(u"DeleteClipboard1")->Enabled());

  struct Step {
    const char16_t* action;
    bool jumpChecked;
    bool findChecked;
  };
  // Each row gives the bar states after its action. Closing the jump bar by its button must leave
  // the find bar and its check mark alone.
  const Step steps[] = {{u"ActEditToggleShowJumpPanel", true, false},
                        {u"ActEditToggleShowFindPanel", true, true},
                        {u"ActButtonCloseJumpPanel", false, true},
                        {u"ActEditToggleShowFindPanel", false, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(ToUtf8(step.action));
    Run(step.action);
    form.Edit1Click();
    EXPECT_EQ(form.Panel201->Visible(), step.jumpChecked);
    EXPECT_EQ(form.Panel202->Visible(), step.findChecked);
    EXPECT_EQ(form.FindMenuItem(u"ToggleShowJumpPanel1")->Checked(), step.jumpChecked);
    EXPECT_EQ(form.FindMenuItem(u"ToggleShowFindPanel1")->Checked(), step.findChecked);
  }
}

TEST_F(MainEditTest, WithoutAFileTheCommandsLeaveClipboardAndBarsAlone) {
  TMainForm& form = Open({});
  ASSERT_TRUE(PutClipboardText(form.Handle(), u"kept"));
  // Every command runs with no file open. Running them must neither throw, change the clipboard,
  // show a bar nor raise a box.
  for (const char16_t* action :
       {u"ActEditCopyContent", u"ActEditCopyFileInfo", u"ActEditDeleteClipboard", u"ActEditSelectAll",
        u"ActEditJumpToTop", u"ActEditJumpToEnd", u"ActEditToggleShowJumpPanel", u"ActEditToggleShowFindPanel",
        u"ActButtonJumpTo", u"ActButtonFindNext"})
    Run(action);
  EXPECT_EQ(ClipboardText(), u"kept");
  EXPECT_FALSE(form.Panel201->Visible());
  EXPECT_FALSE(form.Panel202->Visible());
  // FBoxes collects the message boxes the window would show. Staying empty means no command
  // reported an error.
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainEditTest, CopyContentPutsTheSelectionOrThePictureOnTheClipboard) {
  {
    SCOPED_TRACE("hex");
    Open({File("find.dat")});
    // "$0d0a" selects the bytes 0D 0A at 0x40, so the copy holds a two-byte range.
    Find(u"$0d0a");
    Run(u"ActEditCopyContent");
    // The copied text starts with the range in hex ($40..41) and then the bytes as hex pairs.
    EXPECT_EQ(ClipboardText(), u"$40..41\r\n0D 0A\r\n");
    CloseWindow();
  }
  {
    SCOPED_TRACE("text");
    Open({Path("a.txt")});
    Run(u"ActEditSelectAll");
    Run(u"ActEditCopyContent");
    EXPECT_EQ(ClipboardText(), u"hello\r\nworld\r\n");
    CloseWindow();
  }
  {
    SCOPED_TRACE("image");
    // The clipboard is emptied again, so a bitmap found afterwards can only come from this copy.
    ASSERT_TRUE(EmptyTheClipboard());
    Open({Path("c.png")});
    Run(u"ActEditCopyContent");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB));
  }
}

TEST_F(MainEditTest, ACopyThatCannotReachTheClipboardGivesAnErrorBox) {
  // Errors the command lets escape, which would reach no box of the window.
  std::vector<String> escaped;
  // Any error the command lets escape is recorded here, so a failure can show it and the end of
  // the test can require that there were none.
  SetCommandErrorHandler([&](std::exception_ptr error) { escaped.push_back(TApplication::ExceptionMessage(error)); });
  // The handler is reset in a destructor, so it is restored even when an ASSERT leaves the test
  // early.
  struct TRestore {
    ~TRestore() { SetCommandErrorHandler(nullptr); }
  } restore;
  const TQdCoord onUrl = kOnUrl;
  auto rightClickOnUrl = [this, onUrl](TMainForm& form) {
    const TPoint p = PointOf(onUrl);
    SendMouse(*form.TextView201, WM_MOUSEMOVE, p.X, p.Y);
    SendMouse(*form.TextView201, WM_RBUTTONDOWN, p.X, p.Y, MK_RBUTTON);
    SendMouse(*form.TextView201, WM_RBUTTONUP, p.X, p.Y, 0);
    Pump();
  };
  auto run = [this](const char16_t* action) { return [this, action](TMainForm&) { Run(action); }; };
  struct Case {
    String file;
    bool selectAll;
    std::function<void(TMainForm&)> copy;
    String copied;  // the start of the text copied once the clipboard is free; empty: a picture
  };
  // The find.dat case expects its range $00..FF, then its first bytes 01 00 00. The PNG's empty
  // text means a bitmap or DIB is expected instead. The links case copies by right-clicking a URL
  // rather than through an action.
  const Case cases[] = {{File("find.dat"), true, run(u"ActEditCopyContent"), u"$00..FF\r\n01 00 00"},
                        {Path("a.txt"), true, run(u"ActEditCopyContent"), u"hello\r\nworld\r\n"},
                        {Path("c.png"), false, run(u"ActEditCopyContent"), u""},
                        {Path("a.txt"), false, run(u"ActEditCopyFileInfo"), Path("a.txt") + u"\r\n"},
                        {File("links.txt"), false, rightClickOnUrl, u"http://example.com/page"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.file + u" " + c.copied));
    FBoxes.clear();
    // links.txt goes through OpenLinks so that its links are known before the right click.
    TMainForm& form = c.file == File("links.txt") ? OpenLinks() : Open({c.file});
    if (c.selectAll) Run(u"ActEditSelectAll");
    {
      // The copy runs only while the other thread holds the clipboard. The holder's scope ends,
      // closing it, before the box is checked.
      TClipboardHolder holder;
      ASSERT_TRUE(holder.Held());
      c.copy(form);
    }
    // Exactly one box is expected. On a mismatch, the last escaped error is printed to show where
    // it went.
    ASSERT_EQ(FBoxes.size(), 1u) << (escaped.empty() ? "" : ToUtf8(escaped.back()));
    // The box must begin with the file's cannot-process message followed by " (", whatever detail
    // comes after.
    const String prefix = ItemMessage(MsgErrorCannotProcessItem, u"MsgErrorCannotProcessItem", c.file) + u" (";
    EXPECT_EQ(FBoxes[0].substr(0, prefix.size()), prefix) << ToUtf8(FBoxes[0]);
    // The window lives on, and the same copy gets through once the clipboard is free.
    c.copy(form);
    if (c.copied.empty())
      EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB));
    else
      EXPECT_EQ(ClipboardText().substr(0, c.copied.size()), c.copied);
    // Still one box, so the retry on a free clipboard raised none.
    EXPECT_EQ(FBoxes.size(), 1u);
    CloseWindow();
  }
  EXPECT_TRUE(escaped.empty());
}

TEST_F(MainEditTest, CopyFileInfoGivesNameSizeTimeAndForImagesTheirHeader) {
  SYSTEMTIME when{};
  when.wYear = 2021;
  when.wMonth = 3;
  when.wDay = 4;
  when.wHour = 5;
  when.wMinute = 6;
  when.wSecond = 7;
  // 89 milliseconds gives a time text with a non-zero millisecond part, ".089", so a format that
  // dropped or rounded it would not match.
  when.wMilliseconds = 89;
  for (const char* name : {"info.txt", "info.png"}) SetLastWriteTime(Dir() / name, when);
  struct Case {
    const char* file;
    const char16_t* imageLines;
  };
  // The PNG adds three lines after the time. The last, 96, matches the resolution written into its
  // pHYs chunk.
  const Case cases[] = {{"info.txt", u""}, {"info.png", u"40, 30\r\n24\r\n96\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = Dir() / c.file;
    // The time as the file system gives it back, which the set time must be.
    const String time = LastWriteText(path);
    EXPECT_EQ(time, u"2021-03-04 05:06:07.089");
    Open({File(c.file)});
    Run(u"ActEditCopyFileInfo");
    // The expected text is the full path, then the byte size from the file system, then the time,
    // each ending in CRLF, then any image lines.
    EXPECT_EQ(ClipboardText(), PathText(path) + u"\r\n" + IntToStr(static_cast<int64_t>(fs::file_size(path))) +
                                   u"\r\n" + time + u"\r\n" + c.imageLines);
    CloseWindow();
  }
}

TEST_F(MainEditTest, DeleteClipboardEmptiesIt) {
  TMainForm& form = Open({Path("a.txt")});
  ASSERT_TRUE(PutClipboardText(form.Handle(), u"gone soon"));
  // At least one format must be present, so that the zero after the delete shows the command did
  // something.
  ASSERT_GT(ClipboardFormats(), 0);
  Run(u"ActEditDeleteClipboard");
  EXPECT_EQ(ClipboardFormats(), 0);
  form.Edit1Click();
  // The menu item follows the now-empty clipboard and is disabled again.
  EXPECT_FALSE(form.FindMenuItem(u"DeleteClipboard1")->Enabled());
}

TEST_F(MainEditTest, SelectAllSelectsEveryByteOrCharacter) {
  TMainForm& form = Open({Path("b.dat")});
  Run(u"ActEditSelectAll");
  const TQdByteRange range = form.BinaryView201->SelectedRange();
  EXPECT_EQ(range.First, 0);
  // Last is inclusive: a 1234-byte file selects 0 to 1233.
  EXPECT_EQ(range.Last, 1233);
  CloseWindow();

  TMainForm& text = Open({File("lines.txt")});
  Run(u"ActEditSelectAll");
  EXPECT_TRUE(text.TextView201->IsSelMode());
  Run(u"ActEditCopyContent");
  // The copy holds every character, including the final CRLF.
  EXPECT_EQ(ClipboardText(), u"0123456789\r\nab\r\n0123456789\r\nend\r\n");
}

TEST_F(MainEditTest, TopAndEndMoveEachViewToItsEnds) {
  {
    SCOPED_TRACE("hex");
    TMainForm& form = Open({Path("b.dat")});
    Run(u"ActEditJumpToEnd");
    // Rows count from 1 with 16 bytes a row: the last byte, 1233, is on row 1233 / 16 + 1 = 78.
    EXPECT_EQ(form.BinaryView201->CaretCoord().Y, (1234 - 1) / 16 + 1);
    EXPECT_EQ(form.Panel302->Caption(), BinaryPositionText(form.BinaryView201->CurrentAddress()));
    Run(u"ActEditJumpToTop");
    EXPECT_EQ(form.BinaryView201->CaretCoord().Y, 1);
    EXPECT_EQ(form.BinaryView201->CaretCoord().X, 1);
    CloseWindow();
  }
  {
    SCOPED_TRACE("text");
    TMainForm& form = Open({File("lines.txt")});
    Run(u"ActEditJumpToEnd");
    EXPECT_EQ(form.TextView201->CharCoord().Y, form.TextView201->LastCoord().Y);
    Run(u"ActEditJumpToTop");
    EXPECT_EQ(form.TextView201->CharCoord().Y, 0);
    EXPECT_EQ(form.TextView201->CharCoord().X, 1);
    CloseWindow();
  }
  {
    SCOPED_TRACE("image");
    TMainForm& form = Open({File("big.png")});
    // Unscaled, the 1500 by 1200 picture is larger than the view, which the next two assertions
    // require before scrolling is tested.
    form.ImageView201->ViewOptions().SetScalingType(qstToNone);
    Pump();
    TControlScrollBar& vert = form.ImageView201->VertScrollBar();
    TControlScrollBar& horz = form.ImageView201->HorzScrollBar();
    ASSERT_GT(vert.Range(), vert.PageSize());
    ASSERT_GT(horz.Range(), horz.PageSize());
    Run(u"ActEditJumpToEnd");
    // The end is the largest position a scroll bar takes, its range less its page.
    EXPECT_EQ(vert.Position(), vert.Range() - vert.PageSize());
    EXPECT_EQ(horz.Position(), horz.Range() - horz.PageSize());
    Run(u"ActEditJumpToTop");
    EXPECT_EQ(vert.Position(), 0);
    EXPECT_EQ(horz.Position(), 0);
  }
}

// ---------------------------------------------------------------------------
// The jump bar

TEST_F(MainEditTest, JumpBarTakesAHexAddressAndKeepsItsBoxWithinTheFile) {
  TMainForm& form = Open({Path("b.dat")});
  Run(u"ActEditToggleShowJumpPanel");
  ASSERT_TRUE(form.Panel201->Visible());
  // A binary file makes the box read hex and take the focus as soon as the bar opens.
  EXPECT_EQ(form.SpinEdit201->ValueKind(), vkHex);
  EXPECT_EQ(form.ActiveControl(), form.SpinEdit201);

  // Out of range, the box comes back to the nearest limit at once.
  struct Clamp {
    const char16_t* typed;
    const char16_t* kept;
  };
  // The last address of the 1234-byte file is 0x4D1, so $FFFFFF drops to $4D1, -$5 rises to $0,
  // and $100 stays as typed.
  for (const Clamp& c : {Clamp{u"$FFFFFF", u"$4D1"}, Clamp{u"-$5", u"$0"}, Clamp{u"$100", u"$100"}}) {
    form.SpinEdit201->SetText(c.typed);
    EXPECT_EQ(form.SpinEdit201->Text(), c.kept) << ToUtf8(c.typed);
  }

  // Enter with a modifier is no jump.
  SendKey(*form.SpinEdit201, VK_RETURN, ssShift);
  Pump();
  EXPECT_EQ(form.BinaryView201->CurrentAddress(), 0);
  SendKey(*form.SpinEdit201, VK_RETURN);
  Pump();
  EXPECT_EQ(form.BinaryView201->CurrentAddress(), 0x100);
  // The position field shows the address as eight hex digits in brackets.
  EXPECT_EQ(form.Panel302->Caption(), u"[$00000100]");
  EXPECT_EQ(form.ActiveControl(), form.BinaryView201);

  // Hiding the bar leaves the focus on the view that the jump handed it to.
  Run(u"ActEditToggleShowJumpPanel");
  EXPECT_FALSE(form.Panel201->Visible());
  EXPECT_EQ(form.ActiveControl(), form.BinaryView201);
}

TEST_F(MainEditTest, JumpBarKeepsTheCaretsColumnOrGoesToTheEndOfAShorterLine) {
  TMainForm& form = Open({File("lines.txt")});
  Run(u"ActEditToggleShowJumpPanel");
  ASSERT_TRUE(form.Panel201->Visible());
  EXPECT_EQ(form.SpinEdit201->ValueKind(), vkInt);
  // A text file makes the box count lines from 1, so 0 rises to 1 and 99 drops to the last line's
  // number.
  form.SpinEdit201->SetText(u"0");
  EXPECT_EQ(form.SpinEdit201->Text(), u"1");
  form.SpinEdit201->SetText(u"99");
  EXPECT_EQ(form.SpinEdit201->Text(), IntToStr(form.TextView201->LastCoord().Y + 1));

  form.TextView201->SetFocus();
  // Column 5 of the first line, counted from 0 here.
  form.TextView201->JumpToColumnLine(5, 0);
  Pump();
  ASSERT_EQ(form.TextView201->ColumnLineCoord().X, 5);

  struct Step {
    int line;  // as the box shows it, from 1
    int column;
    const char16_t* position;
  };
  // "ab" is shorter than the column: the caret goes to its end, and that column goes on.
  const Step steps[] = {{3, 5, u"[3, 6]"}, {2, 2, u"[2, 3]"}, {1, 2, u"[1, 3]"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    form.SpinEdit201->SetFocus();
    form.SpinEdit201->SetText(IntToStr(step.line));
    SendKey(*form.SpinEdit201, VK_RETURN);
    Pump();
    EXPECT_EQ(form.TextView201->ColumnLineCoord().Y, step.line - 1);
    EXPECT_EQ(form.TextView201->ColumnLineCoord().X, step.column);
    EXPECT_EQ(form.Panel302->Caption(), step.position);
    EXPECT_EQ(form.ActiveControl(), form.TextView201);
  }
}

TEST_F(MainEditTest, BarsStayHiddenForImages) {
  TMainForm& form = Open({Path("c.png")});
  // Both toggles run for a PNG, but neither bar may appear.
  Run(u"ActEditToggleShowJumpPanel");
  Run(u"ActEditToggleShowFindPanel");
  EXPECT_FALSE(form.Panel201->Visible());
  EXPECT_FALSE(form.Panel202->Visible());
}

// ---------------------------------------------------------------------------
// The find bar

TEST_F(MainEditTest, HexFindTellsHexPairsFromCharactersAndCase) {
  TMainForm& form = Open({File("find.dat")});
  struct Case {
    const char16_t* text;
    int64_t first;
  };
  // "$" reads the rest as hex pairs with spaces allowed. Without it the text is searched as
  // characters, so "0d0a" finds the four characters at 0x20. Character searches keep case: ABC is
  // at 0x60, abc at 0x80, and "$616263" finds the same bytes as abc.
  const Case cases[] = {{u"$0d0a", 0x40}, {u"0d0a", 0x20}, {u"$0D 0A", 0x40}, {u"ABC", 0x60}, {u"abc", 0x80},
                        {u"$616263", 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // Each search starts fresh from address 0 with nothing selected.
    form.BinaryView201->EndSelection();
    form.BinaryView201->JumpToAddress(0);
    Find(c.text);
    EXPECT_EQ(SelectedFirst(), c.first);
    // After a match, the caret sits on the match's last selected byte.
    EXPECT_EQ(form.BinaryView201->CurrentAddress(), form.BinaryView201->SelectedRange().Last);
    EXPECT_EQ(form.Panel302->Caption(), BinaryPositionText(form.BinaryView201->CurrentAddress()));
  }
  // Hex texts go into the history upper-cased.
  const std::vector<String>& history = form.HistoryEdit201->OrgStrList().Items();
  // "$0d0a" was stored as "$0D0A", while "0d0a" without "$" is a character search and keeps its
  // case.
  for (const char16_t* text : {u"$0D0A", u"0d0a", u"$0D 0A", u"ABC", u"abc", u"$616263"})
    EXPECT_NE(std::find(history.begin(), history.end(), String(text)), history.end()) << ToUtf8(text);
  EXPECT_EQ(std::find(history.begin(), history.end(), String(u"$0d0a")), history.end());
}

TEST_F(MainEditTest, HexFindWrapsToTheFirstByteAfterAMiss) {
  TMainForm& form = Open({File("find.dat")});
  // 0x50 is past the only CRLF, at 0x40, so the first search from here finds nothing.
  form.BinaryView201->JumpToAddress(0x50);
  struct Step {
    const char16_t* text;
    int64_t first;  // -1: nothing found
    int64_t caret;
  };
  const Step steps[] = {
      {u"$0d0a", -1, 0x50},    // nothing after the caret: the wrap is armed
      {u"$0A", -1, 0x50},      // a new text starts at the caret, not at the first byte
      {u"$0a", 0x41, 0x41},    // the same search once upper-cased: from the first byte
      {u"$0D0A", -1, 0x41},    // new, and from after the selected match: nothing
      {u"$0d0a", 0x40, 0x41},  // wrapped
      {u"$0d0a", -1, 0x41},    // from after the selected match again
      {u"$0d0a", 0x40, 0x41},  // and wrapped again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(ToUtf8(step.text) + " at caret " + std::to_string(form.BinaryView201->CurrentAddress()));
    Find(step.text);
    EXPECT_EQ(SelectedFirst(), step.first);
    EXPECT_EQ(form.BinaryView201->CurrentAddress(), step.caret);
  }
}

TEST_F(MainEditTest, HexFindCountsTextsOfOtherCaseAsNewSearches) {
  TMainForm& form = Open({File("find.dat")});
  // 0x90 is past both ABC at 0x60 and abc at 0x80.
  form.BinaryView201->JumpToAddress(0x90);
  Find(u"abc");  // nothing after 0x90: armed
  EXPECT_EQ(SelectedFirst(), -1);
  Find(u"ABC");  // a new search from the caret, so still nothing
  EXPECT_EQ(SelectedFirst(), -1);
  Find(u"ABC");  // now wrapped, and by case: ABC, not abc
  EXPECT_EQ(SelectedFirst(), 0x60);
}

TEST_F(MainEditTest, TextFindIgnoresCaseAndCountsTextsOfOtherCaseAsTheSameSearch) {
  TMainForm& form = Open({File("case.txt")});
  TQdTextView& view = *form.TextView201;
  view.SetFocus();
  // The caret starts on the last character, so the first search finds nothing after it.
  view.JumpToCharCoord(view.LastCoord());
  Pump();
  struct Step {
    const char16_t* text;
    bool found;
    TQdCoord caret;  // the caret on the match's last character
  };
  const Step steps[] = {
      {u"abc", false, {}},       // from the end: nothing, armed
      {u"ABC", true, {7, 0}},    // the same search: from the first character, any case
      {u"aBc", true, {3, 1}},    // from after the selected match
      {u"abc", false, {}},       // nothing further: armed
      {u"ABC", true, {7, 0}},
      {u"c", true, {3, 1}},      // new, from after the selected match, not on its last C
      {u"C", false, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(ToUtf8(step.text));
    // On a miss the caret must stay where it was before the search.
    const TQdCoord before = view.CharCoord();
    Find(step.text);
    EXPECT_EQ(view.IsSelMode(), step.found);
    const TQdCoord caret = view.CharCoord();
    const TQdCoord expected = step.found ? step.caret : before;
    EXPECT_EQ(caret.X, expected.X);
    EXPECT_EQ(caret.Y, expected.Y);
  }
  // Only the first spelling of each went into the history.
  const std::vector<String>& history = form.HistoryEdit201->OrgStrList().Items();
  // "ABC", "aBc" and "C" counted as repeats of "abc" and "c", so none of them was added.
  EXPECT_EQ(history, (std::vector<String>{u"abc", u"c"}));
}

TEST_F(MainEditTest, FindGivesTheFocusBackToWhereItWas) {
  TMainForm& form = Open({File("find.dat")});
  Run(u"ActEditToggleShowFindPanel");
  ASSERT_TRUE(form.Panel202->Visible());
  // Opening the bar puts the focus in the find box.
  EXPECT_EQ(form.ActiveControl(), form.HistoryEdit201);
  Find(u"$0d0a");
  EXPECT_EQ(SelectedFirst(), 0x40);
  // A find started from the box, whether it hits or misses, leaves the focus in the box.
  EXPECT_EQ(form.ActiveControl(), form.HistoryEdit201);
  Find(u"nothing like it");
  EXPECT_EQ(form.ActiveControl(), form.HistoryEdit201);

  // From the view (a shortcut key), the view keeps it.
  form.BinaryView201->SetFocus();
  Pump();
  // Find Next run while the view has the focus leaves the focus on the view.
  Run(u"ActButtonFindNext");
  EXPECT_EQ(form.ActiveControl(), form.BinaryView201);

  // Closing the bar by its toggle hands the focus to the view.
  form.HistoryEdit201->SetFocus();
  Run(u"ActEditToggleShowFindPanel");
  EXPECT_FALSE(form.Panel202->Visible());
  EXPECT_EQ(form.ActiveControl(), form.BinaryView201);
}

TEST_F(MainEditTest, AnEmptyFindTextForgetsTheLastSearch) {
  TMainForm& form = Open({File("find.dat")});
  form.BinaryView201->JumpToAddress(0x50);
  Find(u"$0d0a");  // armed
  // An empty text neither moves the caret nor keeps the armed wrap of the search before it.
  Find(u"");
  EXPECT_EQ(form.BinaryView201->CurrentAddress(), 0x50);
  Find(u"$0d0a");  // a new search again: from the caret, so nothing
  EXPECT_EQ(SelectedFirst(), -1);
}

// The caret's row passes 2^32 here: a start made of 32 bits would search from near the
// first byte and find the early match.
TEST_F(MainEditTest, HexFindStartsAtTheCaretBeyond64GiB) {
  const fs::path path = Dir() / "huge.dat";
  // 2^36 + 0x10 is 16 bytes into the 64 GiB mark. The match at late lies 0x30 beyond it, and an
  // early CRLF sits at 0x40.
  const int64_t caret = (int64_t{1} << 36) + 0x10;
  const int64_t late = caret + 0x30;
  {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // Sparse, so that the far bytes cost no disk and no zero-filling.
    const bool sparse = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    auto writeAt = [&](int64_t at, const char* bytes, DWORD count) {
      LARGE_INTEGER to;
      to.QuadPart = at;
      DWORD written = 0;
      return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && WriteFile(file, bytes, count, &written, nullptr) &&
             written == count;
    };
    // The first byte 0x01 and the CRLFs at 0x40 and at late are written. Every other byte reads as
    // zero in the sparse file.
    const bool written = sparse && writeAt(0, "\x01", 1) && writeAt(0x40, "\r\n", 2) && writeAt(late, "\r\n", 2);
    LARGE_INTEGER end;
    end.QuadPart = late + 0x1000;
    const bool sized = written && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    // The checks come after CloseHandle, so a failed step never leaves the file open.
    ASSERT_TRUE(sparse);
    ASSERT_TRUE(sized);
  }
  TMainForm& form = Open({PathText(path)});
  // The view must see the full size, late + 0x1000, which is past 4 GiB.
  ASSERT_EQ(form.BinaryView201->FileSize(), late + 0x1000);
  form.BinaryView201->JumpToAddress(caret);
  ASSERT_EQ(form.BinaryView201->CurrentAddress(), caret);
  Find(u"$0d0a");
  EXPECT_EQ(SelectedFirst(), late);
  // The caret lands on the second byte of the match, late + 1.
  EXPECT_EQ(form.BinaryView201->CurrentAddress(), late + 1);
  EXPECT_EQ(form.Panel302->Caption(), BinaryPositionText(late + 1));
  CloseWindow();
  std::error_code ignored;
  // The error_code form keeps a failed delete from throwing at the end of the test.
  fs::remove(path, ignored);
}

// ---------------------------------------------------------------------------
// The position field and the context menus

TEST_F(MainEditTest, PositionFieldFollowsTheCaretOfTheShownViewOnly) {
  TMainForm& form = Open({File("lines.txt")});
  form.TextView201->SetFocus();
  form.TextView201->JumpToColumnLine(4, 2);
  Pump();
  EXPECT_EQ(form.Panel302->Caption(), u"[3, 5]");
  // The hidden hex view speaks for nothing shown.
  form.BinaryView201CaretMoved();
  EXPECT_EQ(form.Panel302->Caption(), u"[3, 5]");
  CloseWindow();

  TMainForm& hex = Open({Path("b.dat")});
  hex.BinaryView201->SetFocus();
  hex.BinaryView201->JumpToAddress(0x4D1);
  Pump();
  EXPECT_EQ(hex.Panel302->Caption(), u"[$000004D1]");
  // Likewise, the text view's handler leaves the hex address alone while the hex view is shown.
  hex.TextView201CaretMoved();
  EXPECT_EQ(hex.Panel302->Caption(), u"[$000004D1]");
}

TEST_F(MainEditTest, ViewContextMenusOfferTheReopenCommands) {
  struct Case {
    const char* file;
    const char16_t* last;
  };
  const Case cases[] = {{"b.dat", u"ActFileReopenFileAsText"}, {"a.txt", u"ActFileReopenFileAsBinary"}};
  const char16_t* const charSets[] = {u"ASCII", u"SJIS", u"EUCJP", u"ISO2022JP", u"UTF8", u"UTF16LE", u"UTF16BE"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TMainForm& form = Open({Path(c.file)});
    // An extra item is added first, so the count of 9 below shows that the menu is rebuilt and not
    // appended to.
    form.PopupMenu1->Items().Add(u"left over");
    bool handled = false;
    if (std::string_view(c.file) == "b.dat")
      form.BinaryView201ContextPopup({5, 5}, handled);
    else
      form.TextView201ContextPopup({-1, -1}, handled);
    // Handled stays false, so the menu is allowed to open.
    EXPECT_FALSE(handled);
    TMenuItem& items = form.PopupMenu1->Items();
    ASSERT_EQ(items.Count(), 9);
    // Seven reopen-by-character-set items in this order, then a separator, then reopening the file
    // in the other view.
    for (int i = 0; i < 7; ++i) {
      ASSERT_NE(items.Items(i).Action(), nullptr);
      EXPECT_EQ(items.Items(i).Action()->Name(), String(u"ActFileSubReopenFileBy") + charSets[i]);
    }
    EXPECT_TRUE(items.Items(7).IsLine());
    ASSERT_NE(items.Items(8).Action(), nullptr);
    EXPECT_EQ(items.Items(8).Action()->Name(), c.last);
    CloseWindow();
  }
}

// ---------------------------------------------------------------------------
// The text view's links

TEST_F(MainEditTest, TheCursorIsAHandOverLinks) {
  TMainForm& form = OpenLinks();
  TQdTextView& view = *form.TextView201;
  struct Case {
    TQdCoord at;
    TCursor cursor;
  };
  // Moving the mouse over a URL or a mail address shows a hand, and plain text shows the default
  // cursor.
  for (const Case& c : {Case{kOnUrl, crHandPoint}, Case{kPlain, crDefault}, Case{kOnMail, crHandPoint}}) {
    const TPoint p = PointOf(c.at);
    SendMouse(view, WM_MOUSEMOVE, p.X, p.Y);
    EXPECT_EQ(view.Cursor(), c.cursor) << c.at.X << ", " << c.at.Y;
  }
  // Leaving the view puts the default cursor back, even when the last move was over a link.
  form.TextView201MouseLeave();
  EXPECT_EQ(view.Cursor(), crDefault);
}

TEST_F(MainEditTest, RightClickCopiesTheLinkUnderTheMouse) {
  TMainForm& form = OpenLinks();
  TQdTextView& view = *form.TextView201;
  struct Case {
    TQdCoord at;
    WPARAM keys;
    const char16_t* copied;
  };
  // With Ctrl or Shift held, a right click over a link copies nothing.
  const Case cases[] = {{kOnUrl, 0, u"http://example.com/page"},
                        {kOnMail, 0, u"me@example.org"},
                        {kPlain, 0, u""},
                        {kOnUrl, MK_CONTROL, u""},
                        {kOnMail, MK_SHIFT, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.copied) + " keys " + std::to_string(c.keys));
    // The clipboard is emptied before each case, so an expected empty text means nothing was
    // copied.
    ASSERT_TRUE(EmptyTheClipboard());
    const TPoint p = PointOf(c.at);
    SendMouse(view, WM_MOUSEMOVE, p.X, p.Y);
    SendMouse(view, WM_RBUTTONDOWN, p.X, p.Y, MK_RBUTTON | c.keys);
    SendMouse(view, WM_RBUTTONUP, p.X, p.Y, c.keys);
    Pump();
    EXPECT_EQ(ClipboardText(), c.copied);
  }
}

TEST_F(MainEditTest, DoubleClickOpensTheLinkWithTheShell) {
  TMainForm& form = OpenLinks();
  TQdTextView& view = *form.TextView201;
  std::vector<String> opened;
  HWND owner = nullptr;
  // The replacement records the call instead of starting the shell. A return of 42 leads to no
  // error box, as checked below.
  form.OpenLink = [&](HWND window, const String& target) -> intptr_t {
    owner = window;
    opened.push_back(target);
    return 42;
  };
  // Down, up, double-click, up: the order in which Windows delivers a double click.
  auto doubleClick = [&](TQdCoord at, WPARAM keys = 0) {
    const TPoint p = PointOf(at);
    SendMouse(view, WM_MOUSEMOVE, p.X, p.Y, keys);
    SendMouse(view, WM_LBUTTONDOWN, p.X, p.Y, MK_LBUTTON | keys);
    SendMouse(view, WM_LBUTTONUP, p.X, p.Y, keys);
    SendMouse(view, WM_LBUTTONDBLCLK, p.X, p.Y, MK_LBUTTON | keys);
    SendMouse(view, WM_LBUTTONUP, p.X, p.Y, keys);
    Pump();
  };
  doubleClick(kOnUrl);
  doubleClick(kOnMail);
  doubleClick(kPlain);
  doubleClick(kOnUrl, MK_CONTROL);
  // The mail address is opened with a mailto: prefix. Plain text and a Ctrl double click open
  // nothing.
  EXPECT_EQ(opened, (std::vector<String>{u"http://example.com/page", u"mailto:me@example.org"}));
  // The shell call is given the main window as its owner.
  EXPECT_EQ(owner, form.Handle());
  EXPECT_TRUE(FBoxes.empty());

  // A single click opens nothing.
  const TPoint p = PointOf(kOnUrl);
  SendMouse(view, WM_LBUTTONDOWN, p.X, p.Y, MK_LBUTTON);
  SendMouse(view, WM_LBUTTONUP, p.X, p.Y);
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(MainEditTest, AFailedOpenIsReportedWithTheShellsCode) {
  TMainForm& form = OpenLinks();
  TQdTextView& view = *form.TextView201;
  // SE_ERR_NOASSOC is one of the shell's error codes, and it must lead to an error box.
  form.OpenLink = [](HWND, const String&) -> intptr_t { return SE_ERR_NOASSOC; };
  const TPoint p = PointOf(kOnMail);
  SendMouse(view, WM_MOUSEMOVE, p.X, p.Y);
  SendMouse(view, WM_LBUTTONDOWN, p.X, p.Y, MK_LBUTTON);
  SendMouse(view, WM_LBUTTONUP, p.X, p.Y);
  SendMouse(view, WM_LBUTTONDBLCLK, p.X, p.Y, MK_LBUTTON);
  SendMouse(view, WM_LBUTTONUP, p.X, p.Y);
  Pump();
  ASSERT_EQ(FBoxes.size(), 1u);
  // The expected code text is built from the same message and default as the window's, with the
  // shell's code filled in.
  const String code = LangFormat(MsgErrorShowErrorCode, LangDefault(kLangMsg, u"MsgErrorShowErrorCode"),
                                 {static_cast<int>(SE_ERR_NOASSOC)});
  EXPECT_NE(FBoxes[0].find(u"mailto:me@example.org"), String::npos) << ToUtf8(FBoxes[0]);
  EXPECT_NE(FBoxes[0].find(code), String::npos) << ToUtf8(FBoxes[0]);
  // The code text must contain the number itself, so the check above can't pass on a message
  // without it.
  EXPECT_NE(code.find(IntToStr(SE_ERR_NOASSOC)), String::npos) << ToUtf8(code);
}

TEST_F(MainEditTest, NoContextMenuOpensOverALink) {
  TMainForm& form = OpenLinks();
  TQdTextView& view = *form.TextView201;
  struct Case {
    TQdCoord at;
    bool handled;  // by the window: no menu
  };
  for (const Case& c : {Case{kOnUrl, true}, Case{kOnMail, true}, Case{kPlain, false}}) {
    SCOPED_TRACE(std::to_string(c.at.X) + ", " + std::to_string(c.at.Y));
    form.PopupMenu1->Items().Clear();
    const TPoint p = PointOf(c.at);
    SendMouse(view, WM_MOUSEMOVE, p.X, p.Y);
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
    const TPoint screen = view.ClientToScreen(p);
    const LRESULT result =
        SendMessageW(view.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view.Handle()), PointToLParam(screen));
    // A non-zero result means the view handled the message itself and no menu opens.
    EXPECT_EQ(result != 0, c.handled);
    // The menu is built only where it may open.
    EXPECT_EQ(form.PopupMenu1->Items().Count(), c.handled ? 0 : 9);
  }
}

// ---------------------------------------------------------------------------
// Everything at once

namespace {


}  // namespace

TEST_F(MainEditTest, TabsBothBarsAndTheFindHistoryShowTogether) {
  // The three paths give two tabs, and the text view is the one shown.
  TMainForm& form = Open({PathText(SDir / "folder"), Path("a.txt"), Path("c.png")});
  ASSERT_EQ(form.TabSet201->Tabs().Count(), 2);
  ASSERT_EQ(form.GetVisibleView(), form.TextView201);
  Run(u"ActEditToggleShowJumpPanel");
  // The third search is non-ASCII text, so the history must hold more than plain ASCII.
  for (const String& text : {String(u"hello"), String(u"world"), String(u"こんにちは")}) Find(text);
  ASSERT_TRUE(form.Panel201->Visible());
  ASSERT_TRUE(form.Panel202->Visible());
  EXPECT_EQ(form.HistoryEdit201->OrgStrList().Items().size(), 3u);

  // Down in the empty box opens the whole history.
  form.HistoryEdit201->SetText({});
  SendKey(*form.HistoryEdit201, VK_DOWN);
  Pump();
  ASSERT_TRUE(form.HistoryEdit201->ListOpen());
  // The list opens under the find box and lists every search.
  RECT box, list;
  GetWindowRect(form.HistoryEdit201->Handle(), &box);
  GetWindowRect(form.HistoryEdit201->HistoryListBox().Handle(), &list);
  // The list may overlap the box by one pixel but no more.
  EXPECT_GE(list.top, box.bottom - 1);
  EXPECT_EQ(list.left, box.left);
  EXPECT_EQ(SendMessageW(form.HistoryEdit201->HistoryListBox().Handle(), LB_GETCOUNT, 0, 0), 3);
  // The jump bar sits between the strip and the view, the find bar under the view.
  RECT strip, jump, find, view;
  GetWindowRect(form.TabSet201->Handle(), &strip);
  GetWindowRect(form.Panel201->Handle(), &jump);
  GetWindowRect(form.Panel202->Handle(), &find);
  GetWindowRect(form.TextView201->Handle(), &view);
  // Top to bottom: the tab strip, the jump bar, the view, the find bar.
  EXPECT_LE(strip.bottom, jump.top);
  EXPECT_LE(jump.bottom, view.top);
  EXPECT_LE(view.bottom, find.top);

  // What the screen shows of the window and its open list, for a person to look at.
  RECT area;
  GetWindowRect(form.Handle(), &area);
  // The captured area covers the window and the dropped list, even where the list reaches past the
  // window.
  UnionRect(&area, &area, &list);
  SaveScreenAreaPng(area, u"main-bars.png");
  // The list is closed before the window is closed at teardown.
  form.HistoryEdit201->HideList();
}
