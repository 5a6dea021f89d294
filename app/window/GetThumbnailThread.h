#pragma once
// The list panel's worker: the icon or thumbnail of every file of one list, the rows on
// screen first, each decoded here and handed to the GUI thread to be drawn.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/Thread.h"

class TQdFileItem;
class TQdFileList;
class TQdThumbnailer;

// The grid's rows as the worker sees them. The GUI thread keeps them up to date; the
// worker only reads them to choose its next row, never the grid itself.
struct TListGridRows {
  std::atomic<int64_t> TopRow{0};
  std::atomic<int64_t> VisibleRowCount{0};
  std::atomic<int64_t> RowCount{0};
};

// What the worker tells its window.
struct TThumbnailHost {
  // GUI thread: the row's item has its new bitmap or icon.
  std::function<void(int Row)> RowDone;
  // GUI thread: the row's file could not be pictured; its item has an empty bitmap.
  std::function<void(int Row)> RowFailed;
  // Worker thread: the row's file could not be pictured. Must not wait for the GUI
  // thread: the window may be stopping this worker right then.
  std::function<void(int Row)> ReportError;
};

class TGetThumbnailThread : public TThread {
 public:
  // Starts at once. In icon mode the list's icons are drawn from the thumbnailer's
  // current system image list from now on. The thumbnailer's settings, the list and its
  // items' names must stay as they are until the worker has been stopped.
  TGetThumbnailThread(TQdThumbnailer& AThumbnailer, std::function<bool()> AStopTest, const TListGridRows& ARows,
                      TThumbnailHost AHost, bool AThumbnailMode, TQdFileList& AFileList);
  ~TGetThumbnailThread() override;

  bool ThumbnailMode() const { return FThumbnailMode; }
  const TQdFileList& FileList() const { return FFileList; }

 protected:
  void Execute() override;

 private:
  // When the grid's top row has moved away from APreviousTop, the pending rows on screen
  // (and one row above and below) come next, in ascending order.
  void PrioritizeVisibleRows(int64_t APreviousTop);
  void DrawThumbnailSync(int ARow);
  void SetIconIndexSync(int ARow);
  // The item's bitmap as an empty square of the thumbnailer's size.
  TQdFileItem& PrepareItem(int ARow);

  TQdThumbnailer& FThumbnailer;
  std::function<bool()> FStopTest;
  const TListGridRows& FRows;
  TThumbnailHost FHost;
  bool FThumbnailMode;
  TQdFileList& FFileList;
  std::deque<int> FPendingRows;
  std::vector<bool> FIsPending;
};
