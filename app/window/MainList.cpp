// The list panel: its grid, its commands and the worker that fills its icons and
// thumbnails.
#include <memory>
#include <utility>

#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdSplitter.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdBinaryViewMath.h"
#include "QdUnits/views/QdTextView.h"
#include "app/common/KPLib.h"
#include "app/formats/MainInfoText.h"
#include "app/settings/Lang.h"
#include "app/window/Main.h"
#include "app/window/MainSupport.h"
#include "app/window/QdFileList.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Thread.h"

namespace {

// Pixels per inch over 96, the baseline logical DPI: 144 ppi gives 1.5, so a 16-pixel icon cell
// becomes 24 pixels.
double ScreenScale() { return Screen().PixelsPerInch() / 96.0; }

// The user's time separator.
String LocaleTimeSeparator() {
  // The buffer is zeroed, and its length in characters matches the count passed, so whatever is
  // read stays terminated within eight characters.
  wchar_t buffer[8] = {};
  // The call returns 0 on failure; then, or when it yields an empty string, the separator falls
  // back to a colon.
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, buffer, 8) > 0 && buffer[0])
    return reinterpret_cast<const char16_t*>(buffer);
  return u":";
}

// Runs change inside the update bracket of whichever view shows the current file.
template <class Change>
void InViewUpdate(TWinControl* view, Change change) {
  // Only one bracket is taken, chosen by the view's dynamic type; a null view or any other control
  // runs change with no bracket at all.
  if (auto* text = dynamic_cast<TQdTextView*>(view)) {
    TUpdateBracket<TQdTextView> bracket(*text);
    change();
  } else if (auto* binary = dynamic_cast<TQdBinaryView*>(view)) {
    TUpdateBracket<TQdBinaryView> bracket(*binary);
    change();
  } else if (auto* image = dynamic_cast<TQdImageView*>(view)) {
    TUpdateBracket<TQdImageView> bracket(*image);
    change();
  } else {
    change();
  }
}

}  // namespace

// The four list-panel commands are bound by action name, and each grid event is routed to a form
// handler; the lambdas capture this and drop the sender argument.
void TMainForm::BindListPanel() {
  BindAction(u"ActViewToggleShowListPanel", &TMainForm::ActViewToggleShowListPanelExecute);
  BindAction(u"ActViewSubShowListByIcon", &TMainForm::ActViewSubShowListByIconExecute);
  BindAction(u"ActViewSubShowListByThumbnail", &TMainForm::ActViewSubShowListByThumbnailExecute);
  BindAction(u"ActButtonCloseListPanel", &TMainForm::ActButtonCloseListPanelExecute);

  Grid101->OnDrawCell = [this](TComponent*, int col, int64_t row, const TRect& rect, TGridDrawState state) {
    Grid101DrawCell(col, row, rect, state);
  };
  Grid101->OnMouseDown = [this](TComponent*, TMouseButton button, TShiftState shift, int x, int y) {
    Grid101MouseDown(button, shift, x, y);
  };
  Grid101->OnMouseMove = [this](TComponent*, TShiftState shift, int x, int y) { Grid101MouseMove(shift, x, y); };
  Grid101->OnDblClick = [this](TComponent*) { Grid101DblClick(); };
  Grid101->OnContextPopup = [this](TComponent*, TPoint pos, bool& handled) { Grid101ContextPopup(pos, handled); };
  Grid101->OnColWidthsChanged = [this](TComponent*) { Grid101ColWidthsChanged(); };
  Grid101->OnResize = [this](TComponent*) { Grid101Resize(); };
  // Scrolling and row-height changes refresh FGridRows, the row snapshot that StartThumbnailThread
  // hands to each new worker.
  Grid101->OnTopLeftChanged = [this](TComponent*) { SyncGridRows(); };
  Grid101->OnRowHeightsChanged = [this](TComponent*) { SyncGridRows(); };
}

// ---------------------------------------------------------------------------
// The worker

void TMainForm::StartThumbnailThread(TQdFileList& list, bool thumbnailMode) {
  // Quitting leaves the flag up: no worker starts while the window goes.
  if (FStopFlag) return;
  // An exception anywhere in setup means FThumbThread is not replaced by a new worker.
  try {
    // The old worker stops before the shared thumbnailer is reconfigured and before a new worker
    // is built on it.
    StopListWorker();
    ConfigureThumbnailer();
    // The snapshot is taken afresh so the new worker starts from the grid's current rows.
    SyncGridRows();
    TThumbnailHost host;
    // Repaints only column 0 of the given row, without erasing, and does nothing while the grid
    // has no window handle or the cell rect is empty.
    auto invalidateCell = [this](int row) {
      const TRect cell = Grid101->CellRect(0, row);
      if (Grid101->HandleAllocated() && !cell.IsEmpty()) {
        const RECT r{cell.Left, cell.Top, cell.Right, cell.Bottom};
        InvalidateRect(Grid101->Handle(), &r, FALSE);
      }
    };
    // A finished row is repainted and also reported to the optional OnListRowDone hook; a failed
    // row is only repainted.
    host.RowDone = [this, invalidateCell](int row) {
      invalidateCell(row);
      if (OnListRowDone) OnListRowDone(row);
    };
    host.RowFailed = invalidateCell;
    // The box waits on the GUI thread's queue, not in the worker: the window can stop the
    // worker while a box is open.
    host.ReportError = [this](int) { FListCalls.Post([this] { ShowThumbnailError(); }); };
    auto worker = std::make_unique<TGetThumbnailThread>(
        *FThumbnailer, [this] { return GetStopFlag(); }, FGridRows, std::move(host), thumbnailMode, list);
    // When the worker ends, the whole grid is repainted.
    worker->OnTerminate = [this](TThread&) { ThumbnailThreadTerminate(); };
    // The form takes ownership only once OnTerminate is set.
    FThumbThread = std::move(worker);
  } catch (...) {
    // The list goes without icons or thumbnails.
  }
}

void TMainForm::ShowThumbnailError() {
  // A box still queued when the window closes is dropped.
  if (FStopFlag) return;
  ShowMessageBox(MsgErrorCannotGetThumbnail, mtError, mbOK, this);
}

void TMainForm::ConfigureThumbnailer() {
  StopListWorker();
  TQdThumbnailer& thumbnailer = *FThumbnailer;
  // Icon mode draws no frame and uses a cell of 16 scaled by DPI, rounded half to even (1.25 gives
  // 20), with 16-pixel icons on the grid's colour. Thumbnail mode uses the stored settings
  // unscaled.
  if (!FIsThumbnailMode) {
    thumbnailer.ShowFrame = false;
    thumbnailer.SetSize(static_cast<int>(RoundHalfEven(ScreenScale() * 16)));
    thumbnailer.SetIconSize(16);
    thumbnailer.BackgroundColor = Grid101->Color();
  } else {
    thumbnailer.ShowFrame = FThumbShowFrame;
    thumbnailer.SetSize(FThumbThumbnailSize);
    thumbnailer.SetIconSize(FThumbIconSize);
    thumbnailer.BackgroundColor = FThumbBackgroundColor;
  }
}

// Runs change with the worker stopped. If the panel is visible, thumbnail mode always rebuilds
// through the thumbnail command, which also resets the metrics. Icon mode restarts only if a
// worker was running before and the current list has files.
void TMainForm::ChangeThumbnailSettings(const std::function<void()>& change) {
  const bool wasRunning = IsListWorkerRunning();
  StopListWorker();
  change();
  if (!ListPanel->Visible()) return;
  if (FIsThumbnailMode) {
    ActViewSubShowListByThumbnailExecute();
  } else if (TQdFileList* list = CurrentFileList(); wasRunning && list && list->Count() > 0) {
    StartThumbnailThread(*list, false);
  }
}

void TMainForm::ThumbnailThreadTerminate() { Grid101->Invalidate(); }

// True only while a worker object exists and has not finished.
bool TMainForm::IsListWorkerRunning() const { return FThumbThread && !FThumbThread->Finished(); }

// The list the worker was built with, or null when there is no worker or FThumbThread holds
// another thread type.
const TQdFileList* TMainForm::ListWorkerList() const {
  const auto* worker = dynamic_cast<const TGetThumbnailThread*>(FThumbThread.get());
  return worker ? &worker->FileList() : nullptr;
}

// Copies the three row figures; it runs before each worker start and on scroll, row-height change
// and resize.
void TMainForm::SyncGridRows() {
  FGridRows.TopRow = Grid101->TopRow();
  FGridRows.VisibleRowCount = Grid101->VisibleRowCount();
  FGridRows.RowCount = Grid101->RowCount();
}

// ---------------------------------------------------------------------------
// The grid

void TMainForm::UpdateGridMetrics(double scale) {
  // Row height and column 0's width are the same square cell. Thumbnail mode: a size of 96 with
  // margin 4 gives 104. Icon mode at scale 1.5: 24 + 8 = 32.
  const int height = FIsThumbnailMode ? 2 * FCellMargin + FThumbThumbnailSize
                                      : static_cast<int>(RoundHalfEven(16 * scale)) + 2 * FCellMargin;
  Grid101->SetDefaultRowHeight(height);
  Grid101->SetColWidths(0, height);
  TCanvas& canvas = Grid101->Canvas();
  // The canvas takes the grid font before measuring, so the text offset and line pitch match what
  // DrawCell paints.
  canvas.Font().Assign(Grid101->Font());
  FGridTextTop = GetCenterOffset(canvas, height);
  // The pitch of the three thumbnail-mode text lines is the font's "Hg" height plus one margin.
  FGridLineHeight = FCellMargin + canvas.TextHeight(u"Hg");
  SyncGridRows();
}

void TMainForm::Grid101DrawCell(int col, int64_t row, const TRect& rect, TGridDrawState) {
  TCanvas& canvas = Grid101->Canvas();
  const TQdFileList* list = CurrentFileList();
  // With no list, or an empty one, every cell is filled with the grid colour, so nothing stale
  // stays on screen.
  if (!list || list->Count() == 0) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Grid101->Color());
    canvas.FillRect(rect);
    return;
  }
  // Rows outside the list draw nothing, which also keeps the int cast below in range.
  if (row < 0 || row >= list->Count()) return;
  TQdFileItem& item = *list->Items(static_cast<int>(row));
  if (col == 0) {
    const TRect inner{rect.Left + FCellMargin, rect.Top + FCellMargin, rect.Right - FCellMargin,
                      rect.Bottom - FCellMargin};
    if (FIsThumbnailMode) {
      // Read only: painting a row makes no thumbnail.
      const TPixelBitmap& thumbnail = *std::as_const(item).FThumbnailBmp;
      if (!thumbnail.Empty()) canvas.Draw(inner.Left, inner.Top, thumbnail);
    } else {
      // Icon mode leaves the drawing of the row's system icon to the list.
      list->DrawSysIco(canvas, inner, static_cast<int>(row));
    }
    return;
  }
  const int x = rect.Left + FCellMargin;
  const int width = rect.Width() - 2 * FCellMargin;
  // Fits text into the cell width minus both margins, paints it at x, and returns whether it had
  // to be shortened.
  auto line = [&](int y, const String& text) {
    String fit;
    bool cut = false;
    FitTextWithEllipsis(canvas, width, text, fit, cut);
    canvas.TextOut(x, y, fit);
    return cut;
  };
  if (!FIsThumbnailMode) {
    // Icon mode paints one line, centred by FGridTextTop; its cut flag decides the hover hint.
    item.FIsTruncated = line(rect.Top + FGridTextTop, item.FDisplayName);
    return;
  }
  const int top = rect.Top + FCellMargin;
  // Thumbnail mode stacks the name, the size with thousands separators and the time stamp. line is
  // called before each || cut, so all three lines are painted, and the row counts as truncated if
  // any of them was cut.
  bool cut = line(top, item.FDisplayName);
  cut = line(top + FGridLineHeight, FormatThousands(item.FFileSize, FNumberSeparators.Thousands)) || cut;
  cut = line(top + 2 * FGridLineHeight, TimeStampText(item.FTimeStamp, LocaleTimeSeparator())) || cut;
  item.FIsTruncated = cut;
}

// The hint carries the full text of the cell: the name alone in icon mode, otherwise the same
// three lines joined by CRLF.
String TMainForm::MakeGridHint(const TQdFileList& list, int row) const {
  const TQdFileItem& item = *list.Items(row);
  if (!FIsThumbnailMode) return item.FDisplayName;
  return item.FDisplayName + u"\r\n" + FormatThousands(item.FFileSize, FNumberSeparators.Thousands) + u"\r\n" +
         TimeStampText(item.FTimeStamp, LocaleTimeSeparator());
}

void TMainForm::Grid101MouseMove(TShiftState, int x, int y) {
  // The hint is cleared on each move. It is shown again only over column 1 of a row whose text was
  // cut at its last paint.
  Grid101->SetHint({});
  const TQdFileList* list = CurrentFileList();
  if (!list || list->Count() == 0) return;
  Grid101->SetShowHint(false);
  const TGridCoord cell = Grid101->MouseCoord(x, y);
  if (cell.X != 1 || cell.Y < 0 || cell.Y >= list->Count()) return;
  if (!list->Items(static_cast<int>(cell.Y))->FIsTruncated) return;
  Grid101->SetShowHint(true);
  Grid101->SetHint(MakeGridHint(*list, static_cast<int>(cell.Y)));
}

void TMainForm::Grid101MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Only a bare right click moves the selection to the cell under the pointer, so the context menu
  // acts on that row; points outside any cell give negative coordinates and are ignored.
  if (button != mbRight || (shift & (ssShift | ssCtrl | ssAlt))) return;
  const TGridCoord cell = Grid101->MouseCoord(x, y);
  if (cell.X < 0 || cell.Y < 0) return;
  Grid101->SetCol(cell.X);
  Grid101->SetRow(cell.Y);
}

void TMainForm::Grid101DblClick() { ActPopOpenFileInCurrentTabExecute(); }

void TMainForm::Grid101ContextPopup(TPoint, bool&) { BuildListPopup(); }

// Column 1 takes whatever client width the square column 0 leaves.
void TMainForm::Grid101ColWidthsChanged() { Grid101->SetColWidths(1, Grid101->ClientWidth() - Grid101->ColWidths(0)); }

void TMainForm::Grid101Resize() {
  Grid101->SetColWidths(1, Grid101->ClientWidth() - Grid101->ColWidths(0));
  SyncGridRows();
}

// The menu is rebuilt for each popup: it is cleared first and left empty when there are no files.
// Items are tied to actions by name, and only some of them also get a name of their own.
void TMainForm::BuildListPopup() {
  TMenuItem& popup = PopupMenu1->Items();
  popup.Clear();
  const TQdFileList* list = CurrentFileList();
  if (!list || list->Count() == 0) return;
  auto add = [&](const char16_t* action, const char16_t* name) {
    TMenuItem& item = popup.Add();
    item.SetAction(&Action(action));
    if (name) item.SetName(name);
  };
  add(u"ActPopOpenFileInCurrentTab", nullptr);
  add(u"ActPopOpenFileInNewTab", nullptr);
  popup.Add(u"-");
  add(u"ActFileOpenFileWithAssociatedProgram", u"OpenFileWithAssociatedProgram2");
  add(u"ActPopOpenFileWithExternalProgram", u"OpenFileWithExternalProgram2");
  add(u"ActFileShowFileProperty", u"ShowFileProperty2");
  popup.Add(u"-");
  add(u"ActFileDeleteFileFromList", u"DeleteFileFromList2");
}

// ---------------------------------------------------------------------------
// Commands

void TMainForm::ActViewToggleShowListPanelExecute() {
  // Toggles the splitter and the panel together. When a list has a file, this runs inside the
  // visible view's update bracket.
  auto flip = [this] {
    Splitter001->SetVisible(!Splitter001->Visible());
    ListPanel->SetVisible(!ListPanel->Visible());
  };
  TQdFileList* list = ListWithFile();
  if (list)
    InViewUpdate(GetVisibleView(), flip);
  else
    flip();
  // After the panel is shown with a list, the grid is sized to the list, the worker starts in the
  // current mode, and the selection moves to the list's current item.
  if (!ListPanel->Visible() || !list) return;
  Grid101->SetRowCount(list->Count());
  StartThumbnailThread(*list, FIsThumbnailMode);
  Grid101->SetRow(list->FItemIndex);
}

void TMainForm::ActViewSubShowListByIconExecute() {
  // The mode and metrics change even when the panel is hidden or the list is empty, so the next
  // time the panel is shown it uses them.
  FIsThumbnailMode = false;
  UpdateGridMetrics(ScreenScale());
  TQdFileList* list = CurrentFileList();
  if (!ListPanel->Visible() || !list || list->Count() == 0) return;
  Grid101->SetRowCount(list->Count());
  StartThumbnailThread(*list, FIsThumbnailMode);
}

void TMainForm::ActViewSubShowListByThumbnailExecute() {
  FIsThumbnailMode = true;
  UpdateGridMetrics(ScreenScale());
  TQdFileList* list = CurrentFileList();
  if (!ListPanel->Visible() || !list || list->Count() == 0) return;
  Grid101->SetRowCount(list->Count());
  StartThumbnailThread(*list, FIsThumbnailMode);
}

// Hides the panel and splitter without stopping the worker; the toggle command shows them again.
void TMainForm::ActButtonCloseListPanelExecute() {
  Splitter001->Hide();
  ListPanel->Hide();
}
