/*
 * Pictures every file of one list on a worker thread, as an icon or a thumbnail, and hands each
 * result to the GUI thread through Synchronize. Execute keeps a queue of pending rows and a
 * pending flag per row. After each row, PrioritizeVisibleRows moves the pending rows around the
 * grid's top row to the front of the queue whenever the top row has moved. The constructor starts
 * the thread, and the destructor terminates it and waits for it.
 */
#include "app/window/GetThumbnailThread.h"

#include <objbase.h>

#include <algorithm>

#include "QdUnits/image/QdThumbnailer.h"
#include "app/window/QdFileList.h"

TGetThumbnailThread::TGetThumbnailThread(TQdThumbnailer& AThumbnailer, std::function<bool()> AStopTest,
                                         const TListGridRows& ARows, TThumbnailHost AHost, bool AThumbnailMode,
                                         TQdFileList& AFileList)
    : FThumbnailer(AThumbnailer),
      FStopTest(std::move(AStopTest)),
      FRows(ARows),
      FHost(std::move(AHost)),
      FThumbnailMode(AThumbnailMode),
      FFileList(AFileList) {
  // The indices the worker hands out are the current list's.
  if (!FThumbnailMode) FFileList.FImageList = FThumbnailer.CurrentSysImageList();
  Start();
}

TGetThumbnailThread::~TGetThumbnailThread() {
  // Execute uses the members: it ends before they go.
  Terminate();
  WaitFor();
}

void TGetThumbnailThread::Execute() {
  // The thumbnailer asks the shell's interfaces, which want COM on the calling thread.
  struct TComScope {
    bool Started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    ~TComScope() {
      if (Started) CoUninitialize();
    }
  } com;

  // The count is taken once. Rows added to the list later are not pictured by this worker, and
  // FIsPending has exactly this many flags.
  const int count = FFileList.Count();
  FIsPending.assign(static_cast<size_t>(count), true);
  for (int row = 0; row < count; ++row) FPendingRows.push_back(row);
  // A previous top of 0 means a grid already scrolled elsewhere gets its visible rows first. At
  // top 0 the queue stays in plain order, which already starts with the visible rows.
  PrioritizeVisibleRows(0);
  while (!Terminated() && !FPendingRows.empty()) {
    // Read before the row is decoded, so a scroll that happens during the decode is noticed by the
    // PrioritizeVisibleRows call after it.
    const int64_t top = FRows.TopRow.load();
    const int row = FPendingRows.front();
    try {
      const String fileName = FFileList.Items(row)->FFileName;
      if (FThumbnailMode) {
        FThumbnailer.LoadThumbnail(fileName);
        Synchronize([this, row] { DrawThumbnailSync(row); });
      } else {
        FThumbnailer.LoadIcon(fileName);
        Synchronize([this, row] { SetIconIndexSync(row); });
      }
    } catch (...) {
      // The row keeps a plain square of the new size, not what an earlier mode left.
      try {
        Synchronize([this, row] {
          PrepareItem(row);
          if (FHost.RowFailed) FHost.RowFailed(row);
        });
      } catch (...) {
      }
      // Called on the worker thread, outside Synchronize, after the GUI part of the failure has
      // run.
      if (FHost.ReportError) FHost.ReportError(row);
    }
    // The row leaves the queue and its flag drops in every case, success or failure, so no row is
    // tried twice.
    FPendingRows.pop_front();
    FIsPending[static_cast<size_t>(row)] = false;
    PrioritizeVisibleRows(top);
    // Checked after each row, so a stop request ends the loop before the next decode starts.
    if (FStopTest && FStopTest()) break;
  }
}

void TGetThumbnailThread::PrioritizeVisibleRows(int64_t APreviousTop) {
  const int64_t top = FRows.TopRow.load();
  if (top == APreviousTop) return;
  // The smaller of the grid's and the list's counts keeps every index inside FIsPending.
  const int64_t rowCount = std::min<int64_t>(FRows.RowCount.load(), FFileList.Count());
  const int64_t first = std::max<int64_t>(top - 1, 0);
  // Example: top 10, 5 visible rows and 100 rows give first 9 and last 15. That is the visible
  // rows 10 to 14 plus one row on each side.
  const int64_t last = std::min<int64_t>(first + FRows.VisibleRowCount.load() + 1, rowCount - 1);
  if (first > last) return;
  std::deque<int> front;
  for (int64_t row = first; row <= last; ++row)
    if (FIsPending[static_cast<size_t>(row)]) front.push_back(static_cast<int>(row));
  if (front.empty()) return;
  // The window's rows leave their old places and are put back in front in ascending order. Rows
  // already done are not added again.
  std::erase_if(FPendingRows, [first, last](int row) { return row >= first && row <= last; });
  FPendingRows.insert(FPendingRows.begin(), front.begin(), front.end());
}

TQdFileItem& TGetThumbnailThread::PrepareItem(int ARow) {
  TQdFileItem& item = *FFileList.Items(ARow);
  item.FThumbnailBmp->SetSize(FThumbnailer.Size(), FThumbnailer.Size());
  return item;
}

void TGetThumbnailThread::DrawThumbnailSync(int ARow) {
  TQdFileItem& item = PrepareItem(ARow);
  item.FThumbnailBmp->Paint([this](TCanvas& canvas) { FThumbnailer.DrawThumbnail(canvas); });
  if (FHost.RowDone) FHost.RowDone(ARow);
}

void TGetThumbnailThread::SetIconIndexSync(int ARow) {
  TQdFileItem& item = PrepareItem(ARow);
  TIcon icon;
  // In icon mode the index refers to the image list that the constructor gave the file list.
  item.FIconIndex = FThumbnailer.GetThumbnailIcon(icon);
  if (!icon.Empty()) item.FIco->Assign(icon);  // an index leaves the item's icon as it was
  if (FHost.RowDone) FHost.RowDone(ARow);
}
