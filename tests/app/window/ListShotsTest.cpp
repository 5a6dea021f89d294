// The list panel in icon mode and in thumbnail mode on a few pictures of every kind with
// Japanese names, one of them broken and one that cannot be decoded: every row is done
// or gives its one box, and the screen shows each picture in the middle of its cell and
// the broken one as a cross. When KP_SCREENSHOTS names a folder, the window is saved
// there in both modes as a PNG for a person to look at.
#include <set>

#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "tests/app/window/MainFormFixture.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

using fixtures::TRgb;

fixtures::TRgb Solid(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b}; }

struct TShotFile {
  const char* Name;  // UTF-8
  fixtures::TBytes Bytes;
};

}  // namespace

class ListShotsTest : public MainFormTest {
 protected:
  TQdGrid& Grid() { return *FForm->Grid101; }
  void Run(const char16_t* action) { FForm->Action(action).Execute(); }

  // The screen's colour at the point of the grid's client area, once the grid has painted.
  TRgb OnScreen(int x, int y) {
    RedrawWindow(Grid().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    POINT at{x, y};
    ClientToScreen(Grid().Handle(), &at);
    const RECT pixel{at.x, at.y, at.x + 1, at.y + 1};
    return fixtures::PixelOf(*ScreenArea(pixel), 0, 0);
  }
  // The colour the screen gives this one (a screen of few colours shows its nearest).
  static TRgb ScreenColour(TRgb colour) {
    HDC screen = GetDC(nullptr);
    const COLORREF nearest = GetNearestColor(screen, RGB(colour.R, colour.G, colour.B));
    ReleaseDC(nullptr, screen);
    return {GetRValue(nearest), GetGValue(nearest), GetBValue(nearest)};
  }
};

TEST_F(ListShotsTest, BothModesDoEveryRowOrBoxItAndTheScreenShowsThePicturesCentred) {
  const std::vector<uint8_t> greenPng = SolidPng(200, 100, 0, 0xC0, 0);
  std::vector<uint8_t> badCrc = SolidPng(120, 90, 0, 0, 0xFF);
  badCrc[badCrc.size() - 20] ^= 0xFF;  // inside the image data: its checksum fails
  const fixtures::TBytes jpeg = fixtures::EncodeJpeg(
      320, 200, [](int x, int y) { return fixtures::Quadrants(x, y, 320, 200); });
  std::vector<uint8_t> cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(jpeg.size() * 2 / 3));
  // Rows in this order (natural order of the names); the first opens in the view.
  const std::vector<TShotFile> files = {
      {"01 緑の写真.png", greenPng},
      {"02 こわれた画像.png", badCrc},
      {"03 風景.jpg", jpeg},
      {"04 旗.gif", fixtures::QuadrantGif(60, 150)},
      {"05 小さい.bmp", fixtures::EncodeBmp(40, 30, [](int, int) { return Solid(0xFF, 0x80, 0); })},
      {"06 途中まで.jpg", cutJpeg},
      {"07 メモ.txt", {'m', 'e', 'm', 'o'}},
  };
  const fs::path dir = SDir / "ListShotsTest";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const TShotFile& file : files) WriteFile(dir / fs::u8path(file.Name), file.Bytes);
  const int count = static_cast<int>(files.size());

  // The window as large as the screen allows, so that the first rows are on it.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  Open({});
  FForm->SetBounds(0, 0, std::min(900, screenWidth), std::min(700, screenHeight));
  if (FForm->ListPanel->Visible()) Run(u"ActButtonCloseListPanel");
  FForm->ListPanel->SetWidth(330);
  Run(u"ActViewSubShowListByIcon");
  FForm->OpenFiles({PathText(dir)});
  TQdFileList& list = *FForm->CurrentFileList();
  ASSERT_EQ(list.Count(), count);
  SetForegroundWindow(FForm->Handle());

  for (const bool thumbnails : {false, true}) {
    SCOPED_TRACE(thumbnails ? "thumbnail mode" : "icon mode");
    std::vector<int> done;
    FForm->OnListRowDone = [&done](int row) { done.push_back(row); };
    FBoxes.clear();
    if (!thumbnails)
      Run(u"ActViewToggleShowListPanel");
    else
      Run(u"ActViewSubShowListByThumbnail");
    ASSERT_TRUE(FForm->ListPanel->Visible());
    ASSERT_TRUE(PumpUntil([this] { return !FForm->IsListWorkerRunning(); }, 60000));
    Pump();
    FForm->OnListRowDone = nullptr;

    // Each row once: pictured, or its one box.
    const std::set<int> doneRows(done.begin(), done.end());
    EXPECT_EQ(doneRows.size(), done.size());
    EXPECT_EQ(done.size() + FBoxes.size(), static_cast<size_t>(count));
    for (const String& box : FBoxes) EXPECT_EQ(box, MsgErrorCannotGetThumbnail);
    for (int row : {0, 1, 2, 3, 4, 6}) EXPECT_TRUE(doneRows.count(row)) << row;

    if (thumbnails) {
      const TQdThumbnailer& thumbnailer = FForm->Thumbnailer();
      const int size = thumbnailer.Size();
      ASSERT_EQ(Grid().DefaultRowHeight(), size + 2 * 4);
      ASSERT_GE(Grid().VisibleRowCount(), 2);
      // Row 0: the green picture, 200 x 100 brought to the inner edge and centred: green
      // in the middle of the cell, the background above and below it.
      const TRect green = Grid().CellRect(0, 0);
      const int cx = green.Left + 4 + size / 2, cy = green.Top + 4 + size / 2;
      EXPECT_TRUE(fixtures::Near(OnScreen(cx, cy), ScreenColour(Solid(0, 0xC0, 0)), 8));
      const int inner = thumbnailer.ShowFrame ? size - 2 * thumbnailer.FrameWidth : size;
      const int pictureHeight = 100 * inner / 200;
      const int pictureTop = green.Top + 4 + (size - pictureHeight) / 2;
      EXPECT_TRUE(fixtures::Near(OnScreen(cx, pictureTop + 1), ScreenColour(Solid(0, 0xC0, 0)), 8));
      EXPECT_TRUE(fixtures::Near(OnScreen(cx, pictureTop - 2), ScreenColour(fixtures::ToRgb(thumbnailer.BackgroundColor)), 8));
      EXPECT_TRUE(fixtures::Near(OnScreen(cx, pictureTop + pictureHeight + 1),
                                 ScreenColour(fixtures::ToRgb(thumbnailer.BackgroundColor)), 8));
      // Row 1: the broken picture shows the cross, whose lines meet in the middle, and
      // nothing blue of the picture.
      const TRect broken = Grid().CellRect(0, 1);
      const TRgb middle = OnScreen(broken.Left + 4 + size / 2, broken.Top + 4 + size / 2);
      EXPECT_GE(middle.R, 0xC0);
      EXPECT_LT(middle.G, 0x60);
      EXPECT_LT(middle.B, 0x60);
    } else {
      // The icons come from the list the thumbnailer hands out.
      EXPECT_EQ(list.FImageList, FForm->Thumbnailer().CurrentSysImageList());
    }
    RECT area;
    GetWindowRect(FForm->Handle(), &area);
    RedrawWindow(FForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SaveScreenAreaPng(area, thumbnails ? u"list-panel-thumbnails.png" : u"list-panel-icons.png");
  }
  CloseWindow();
  fs::remove_all(dir);
}
