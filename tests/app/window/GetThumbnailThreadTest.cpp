#include "app/window/GetThumbnailThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "QdUnits/image/QdThumbnailer.h"
#include "app/common/KPLib.h"
#include "app/window/QdFileList.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "tests/image/IconTestBytes.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

class GetThumbnailThreadTest : public GuiTest {
 protected:
  // A list of count items whose files do not exist: thumbnail mode pictures each with its
  // system icon, icon mode fails each.
  void MakeList(int count) {
    for (int i = 0; i < count; ++i) {
      auto item = std::make_unique<TQdFileItem>();
      item->FFileName = Format(u"Z:\\kp-no-such-folder\\file%d.txt", {i});
      FList.Add(std::move(item));
    }
  }

  // Runs a worker to its end, recording the rows it did; onRow may steer it.
  std::unique_ptr<TGetThumbnailThread> Run(bool thumbnailMode, std::function<void(int row)> onRow = nullptr,
                                           int guardMs = 20000) {
    TThumbnailHost host;
    host.RowDone = [this, onRow](int row) {
      FDone.push_back(row);
      if (onRow) onRow(row);
    };
    host.ReportError = [this](int row) { FErrors.push_back(row); };  // the worker waits for nothing
    auto worker = std::make_unique<TGetThumbnailThread>(FThumbnailer, [this] { return FStop.load(); }, FRows,
                                                        std::move(host), thumbnailMode, FList);
    EXPECT_TRUE(PumpUntil([&] { return worker->Finished(); }, guardMs));
    return worker;
  }

  TQdThumbnailer FThumbnailer;
  TQdFileList FList;
  TListGridRows FRows;
  std::atomic<bool> FStop{false};
  std::vector<int> FDone;
  std::vector<int> FErrors;  // only read after the worker has finished
};

std::vector<int> Range(int first, int last) {
  std::vector<int> rows(static_cast<size_t>(last - first + 1));
  std::iota(rows.begin(), rows.end(), first);
  return rows;
}

TEST_F(GetThumbnailThreadTest, RowsOnScreenComeFirstWithARowOfMarginAndEveryRowOnce) {
  MakeList(100);
  FRows.RowCount = 100;
  FRows.VisibleRowCount = 10;
  FRows.TopRow = 40;
  Run(true);
  ASSERT_EQ(FDone.size(), 100u);
  // Rows 39 to 50: one above the ten on screen and one below.
  EXPECT_EQ(std::vector<int>(FDone.begin(), FDone.begin() + 12), Range(39, 50));
  std::vector<int> rest = Range(0, 38);
  const std::vector<int> after = Range(51, 99);
  rest.insert(rest.end(), after.begin(), after.end());
  EXPECT_EQ(std::vector<int>(FDone.begin() + 12, FDone.end()), rest);
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(GetThumbnailThreadTest, AfterScrollingTheNewlyVisibleRowsComeNext) {
  MakeList(300);
  FRows.RowCount = 300;
  FRows.VisibleRowCount = 8;
  FRows.TopRow = 0;
  Run(true, [this](int) {
    if (FDone.size() == 5) FRows.TopRow = 200;  // scrolled while row 4 was drawn
    if (FDone.size() == 20) FRows.TopRow = 295;  // near the end: the range stops at the last row
  });
  ASSERT_EQ(FDone.size(), 300u);
  EXPECT_EQ(std::vector<int>(FDone.begin(), FDone.begin() + 5), Range(0, 4));
  EXPECT_EQ(std::vector<int>(FDone.begin() + 5, FDone.begin() + 15), Range(199, 208));
  EXPECT_EQ(std::vector<int>(FDone.begin() + 15, FDone.begin() + 20), Range(5, 9));
  EXPECT_EQ(std::vector<int>(FDone.begin() + 20, FDone.begin() + 26), Range(294, 299));
  EXPECT_EQ(FDone[26], 10);
  std::vector<int> sorted = FDone;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, Range(0, 299));
}

TEST_F(GetThumbnailThreadTest, ThumbnailsAreSquaresOfTheThumbnailersSize) {
  MakeList(3);
  FThumbnailer.SetSize(40);
  Run(true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FList.Items(i)->FThumbnailBmp->Width(), 40);
    EXPECT_EQ(FList.Items(i)->FThumbnailBmp->Height(), 40);
  }
}

// A large folder in thumbnail mode: its thumbnails are plain memory, not a GDI object
// each (a process has 10,000 of those), and they show what the thumbnailer drew.
TEST_F(GetThumbnailThreadTest, TwentyThousandThumbnailsHoldNoGdiObjectsAndDrawWhatTheThumbnailerDrew) {
  constexpr int kCount = 20000;
  MakeList(kCount);
  FThumbnailer.SetSize(32);
  FThumbnailer.SetIconSize(16);
  FThumbnailer.ShowFrame = true;
  FRows.RowCount = kCount;
  FRows.VisibleRowCount = 10;
  const int before = CountGdiObjects();
  Run(true, nullptr, 600000);  // a guard against a hang only
  ASSERT_EQ(FDone.size(), static_cast<size_t>(kCount));
  EXPECT_LT(CountGdiObjects() - before, 500);

  // What drawing straight into a bitmap's canvas gives for such a file.
  FThumbnailer.LoadThumbnail(FList.Items(0)->FFileName);
  TBitmap expected(32, 32);
  {
    TCanvasLock lock(expected.Canvas());
    FThumbnailer.DrawThumbnail(expected.Canvas());
  }
  auto drawn = [](const TGraphic& picture) {
    TBitmap target(40, 40, pf24bit);
    target.Canvas().Brush().SetColor(RGBColor(1, 2, 3));
    target.Canvas().FillRect(Rect(0, 0, 40, 40));
    target.Canvas().Draw(4, 4, picture);
    GdiFlush();
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 40; ++y) pixels.insert(pixels.end(), target.ScanLine(y), target.ScanLine(y) + 120);
    return pixels;
  };
  const std::vector<uint8_t> expectedDrawn = drawn(expected);
  for (int i : {0, 1, kCount / 2, kCount - 1}) {
    const TPixelBitmap& thumbnail = *FList.Items(i)->FThumbnailBmp;
    ASSERT_EQ(thumbnail.Width(), 32) << i;
    ASSERT_EQ(thumbnail.PixelFormat(), pf32bit) << i;
    for (int y = 0; y < 32; ++y)
      ASSERT_EQ(std::memcmp(thumbnail.ScanLine(y), expected.ScanLine(y), 32 * 4), 0) << i << " row " << y;
    EXPECT_EQ(drawn(thumbnail), expectedDrawn) << i;
  }
}

// Icon mode: every .ico file of a list keeps its own icon, without GDI objects of its own.
TEST_F(GetThumbnailThreadTest, ThousandsOfOwnIconsHoldNoGdiObjectsAndDrawTheIcon) {
  constexpr int kCount = 3000;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const String path = ToString(temp) + u"kp-thumbworker-icons.ico";
  const std::vector<uint8_t> file = IcoFile(1, {SolidEntry(16, 0x2040C0)});
  HANDLE handle = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(handle, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
  CloseHandle(handle);
  for (int i = 0; i < kCount; ++i) {
    auto item = std::make_unique<TQdFileItem>();
    item->FFileName = path;
    item->FExt = u".ico";
    FList.Add(std::move(item));
  }
  FThumbnailer.SetIconSize(16);
  const int before = CountGdiObjects();
  Run(false, nullptr, 600000);  // a guard against a hang only
  DeleteFileW(W(path));
  ASSERT_EQ(FDone.size(), static_cast<size_t>(kCount));
  EXPECT_TRUE(FErrors.empty());
  EXPECT_LT(CountGdiObjects() - before, 500);

  for (int i : {0, kCount - 1}) {
    ASSERT_EQ(FList.Items(i)->FIco->Width(), 16) << i;
    TBitmap target(20, 20, pf24bit);
    target.Canvas().Brush().SetColor(RGBColor(255, 255, 255));
    target.Canvas().FillRect(Rect(0, 0, 20, 20));
    FList.DrawSysIco(target.Canvas(), Rect(2, 2, 18, 18), i);
    EXPECT_EQ(target.Canvas().Pixel(2, 2), RGBColor(0x20, 0x40, 0xC0)) << i;
    EXPECT_EQ(target.Canvas().Pixel(17, 17), RGBColor(0x20, 0x40, 0xC0)) << i;
    EXPECT_EQ(target.Canvas().Pixel(18, 18), RGBColor(255, 255, 255)) << i;
  }
}

TEST_F(GetThumbnailThreadTest, EachFailingFileIsReportedOnceAndTheWorkerGoesOn) {
  MakeList(4);
  // A file that exists between missing ones: its icon is the only row done.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const String real = ToString(temp) + u"kp-thumbworker-test.txt";
  HANDLE file = CreateFileW(W(real), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "text", 4, &written, nullptr);
  CloseHandle(file);
  FList.Items(2)->FFileName = real;
  FThumbnailer.SetIconSize(16);
  Run(false);
  DeleteFileW(W(real));
  EXPECT_EQ(FErrors, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(FDone, std::vector<int>{2});
  // Icon mode draws from the list the indices come from.
  EXPECT_EQ(FList.FImageList, FThumbnailer.CurrentSysImageList());
}

TEST_F(GetThumbnailThreadTest, TheStopTestEndsTheWorkAfterTheRowInHand) {
  MakeList(50);
  Run(true, [this](int) { FStop = true; });
  EXPECT_EQ(FDone, std::vector<int>{0});
}

TEST_F(GetThumbnailThreadTest, FreeingTheWorkerStopsItWhileItWaitsForTheGuiThread) {
  MakeList(1000);
  TThumbnailHost host;
  std::atomic<int> done{0};
  host.RowDone = [&](int) { ++done; };
  auto worker = std::make_unique<TGetThumbnailThread>(FThumbnailer, [] { return false; }, FRows, std::move(host),
                                                      true, FList);
  // The worker blocks in its first synchronous call; freeing it serves that call.
  FreeThread(std::move(worker));
  EXPECT_LE(done.load(), 1);
}

}  // namespace
