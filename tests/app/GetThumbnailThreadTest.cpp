#include "app/GetThumbnailThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <vector>

#include "QdUnits/image/QdThumbnailer.h"
#include "app/KPLib.h"
#include "app/QdFileList.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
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
  std::unique_ptr<TGetThumbnailThread> Run(bool thumbnailMode, std::function<void(int row)> onRow = nullptr) {
    TThumbnailHost host;
    host.RowDone = [this, onRow](int row) {
      FDone.push_back(row);
      if (onRow) onRow(row);
    };
    host.ReportError = [this](int row) { FErrors.push_back(row); };  // the worker waits for nothing
    auto worker = std::make_unique<TGetThumbnailThread>(FThumbnailer, [this] { return FStop.load(); }, FRows,
                                                        std::move(host), thumbnailMode, FList);
    EXPECT_TRUE(PumpUntil([&] { return worker->Finished(); }, 20000));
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
