/*
 * Runs the loupe's polling loop on its own thread and does all bitmap work inside Synchronize
 * calls on the GUI thread. The source bitmap is built once from the view's flattened picture and
 * afterwards only turned or inverted by the changes in the view's state. For each new image pixel
 * under the cursor, ComputeLoupeGeometry's result picks how the clipped part reaches the
 * destination bitmap: stretched, enlarged through a work bitmap, or box-filtered. The destination
 * is then handed to the loupe control and centred on the cursor.
 */
#include "QdUnits/image/QdLoupeThread.h"

#include <algorithm>

#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdImageViewMath.h"
#include "platform/ui/Screen.h"

namespace {

// Pixels of a 24- or 32-bit bitmap as rows in memory (DIBs may be stored bottom-up).
TPixelRows RowsOf(const TBitmap& ABitmap) {
  if (ABitmap.PixelFormat() != pf24bit && ABitmap.PixelFormat() != pf32bit)
    throw EInvalidGraphic(u"The loupe needs 24- or 32-bit pixels");
  GdiFlush();  // what GDI drew is in the bits
  TPixelRows rows;
  rows.Width = ABitmap.Width();
  rows.Height = ABitmap.Height();
  rows.BytesPerPixel = ABitmap.PixelFormat() == pf32bit ? 4 : 3;
  if (ABitmap.Empty()) return rows;
  rows.Bits = ABitmap.ScanLine(0);
  // The stride is the distance between the first two scan lines, so it is negative when the DIB is
  // stored bottom-up; a one-row bitmap has no second line and uses RowBytes instead.
  rows.RowBytes = rows.Height < 2 ? ABitmap.RowBytes() : ABitmap.ScanLine(1) - ABitmap.ScanLine(0);
  return rows;
}

TPixelTarget TargetOf(TBitmap& ABitmap) {
  GdiFlush();
  TPixelTarget target;
  target.Width = ABitmap.Width();
  target.Height = ABitmap.Height();
  if (ABitmap.Empty()) return target;
  target.Bits = ABitmap.ScanLine(0);
  target.RowBytes = target.Height < 2 ? ABitmap.RowBytes() : ABitmap.ScanLine(1) - ABitmap.ScanLine(0);
  return target;
}

// A new 24-bit bitmap: ASource turned clockwise by AAngle and inverted when AInvert.
std::unique_ptr<TBitmap> Turned(const TBitmap& ASource, int AAngle, bool AInvert) {
  const TPixelRows from = RowsOf(ASource);
  int width = 0, height = 0;
  TurnedSize(from.Width, from.Height, AAngle, width, height);
  auto result = std::make_unique<TBitmap>(width, height, pf24bit);
  // An empty source gives a zero side, and the new bitmap stays empty without any pixel work.
  if (width > 0 && height > 0) TurnAndInvert(from, AAngle, AInvert, TargetOf(*result));
  return result;
}

void Fill(TBitmap& ABitmap, TColor AColor) {
  ABitmap.Canvas().Brush().SetColor(AColor);
  ABitmap.Canvas().FillRect(Rect(0, 0, ABitmap.Width(), ABitmap.Height()));
}

void Prepare(TBitmap& ABitmap, int AWidth, int AHeight, TColor ABackColor) {
  ABitmap.SetPixelFormat(pf24bit);
  ABitmap.SetSize(AWidth, AHeight);
  Fill(ABitmap, ABackColor);
}

}  // namespace

bool TLoupeHost::LoupeCursorPos(TPoint& APos) const {
  POINT p;
  if (!GetCursorPos(&p)) return false;
  APos = {p.x, p.y};
  return true;
}

TLoupeThread::TLoupeThread(TLoupeHost& AHost, TColor ABackColor) : FHost(AHost), FBackColor(ABackColor) {
  const TLoupeHost::TState state = AHost.LoupeState();
  FAngle = state.Angle;
  FInverted = state.Inverted;
  FLoupeWidth = ClampLoupeSide(state.LoupeWidth, Screen().Width());
  FLoupeHeight = ClampLoupeSide(state.LoupeHeight, Screen().Height());
  // Start comes last, so Execute only ever sees members that are already set.
  Start();
}

TLoupeThread::~TLoupeThread() {
  // Execute uses the members: it ends before they go.
  Terminate();
  WaitFor();
}

bool TLoupeThread::Stopping() const { return FHost.IsLoupeClosing(); }

void TLoupeThread::Execute() {
  // The view hears that the loupe is on before any bitmap exists; Finish tells it the loupe is off
  // on both the normal and the exception path.
  Synchronize([this] { FHost.LoupeSetActive(true); });
  try {
    FSource = std::make_unique<TBitmap>(0, 0, pf24bit);
    FWork = std::make_unique<TBitmap>(0, 0, pf24bit);
    FDestination = std::make_unique<TBitmap>(FLoupeWidth, FLoupeHeight, pf24bit);
    // Built on the GUI thread, because LoupeFlatBitmap is the view's own bitmap.
    Synchronize([this] { BuildSource(); });
    while (!Terminated()) {
      // Every pass waits 10 ms first; a false return ends the loop.
      if (!SleepUnlessTerminated(10)) break;
      TPoint cursor;
      // A cursor that cannot be read skips this tick but keeps the loupe running.
      if (!FHost.LoupeCursorPos(cursor)) continue;
      if (!FHost.LoupeHasParent()) {
        Terminate();
        break;
      }
      const TPoint image = FHost.LoupeScreenToImage(cursor);
      const TPoint view = FHost.LoupeScreenToView(cursor);
      // Only a move to another image pixel redraws. FLastPosition starts at (0, 0), so the first
      // drawing waits until the cursor is on any other pixel.
      if (image != FLastPosition) {
        FLastPosition = image;
        // The state is read here from the host's atomics and applied on the GUI thread, so the
        // angle, inversion and loupe size follow the view between drawings.
        const TLoupeHost::TState state = FHost.LoupeState();
        // The lambda captures by reference; Synchronize waits for the GUI thread, so image, view
        // and state outlive the call.
        Synchronize([&] {
          SyncState(state);
          // SyncState terminates the thread when the view is closing, and then nothing is drawn.
          if (Terminated()) return;
          TLoupeGeometry geometry;
          // FSource's size is read after SyncState's turn, so a quarter turn swaps the sides the
          // geometry clips against.
          if (ComputeLoupeGeometry(image, state.ScalingRate, state.LoupeScalingRate, FLoupeWidth, FLoupeHeight,
                                   FSource->Width(), FSource->Height(), FHost.LoupeInterpolate(), geometry))
            Draw(geometry, view);
        });
      }
      if (Stopping()) break;
    }
    // The loop can also leave through Stopping without Terminate; this makes Terminated true for
    // whoever waits on the thread.
    if (Stopping()) Terminate();
  } catch (...) {
    Finish();
    throw;  // kept as the thread's fatal exception and shown by the application
  }
  Finish();
}

void TLoupeThread::Finish() {
  // The bitmaps are freed here before the view hears that the loupe is off.
  FSource.reset();
  FWork.reset();
  FDestination.reset();
  Synchronize([this] { FHost.LoupeSetActive(false); });
}

void TLoupeThread::BuildSource() { FSource = Turned(FHost.LoupeFlatBitmap(), FAngle, FInverted); }

void TLoupeThread::SyncState(const TLoupeHost::TState& AState) {
  UpdateSource(AState.Angle, AState.Inverted);
  FLoupeWidth = ClampLoupeSide(AState.LoupeWidth, Screen().Width());
  FLoupeHeight = ClampLoupeSide(AState.LoupeHeight, Screen().Height());
  if (Stopping()) Terminate();
}

// The source follows the shown image by the change alone: one turn by the difference
// of the angles and one inversion, never again from the flattened picture.
void TLoupeThread::UpdateSource(int ANewAngle, bool ANewInverted) {
  const bool turn = ANewAngle != FAngle;
  const bool invert = ANewInverted != FInverted;
  if (!turn && !invert) return;
  // One pass over the source; the old one goes once the new one is made.
  FSource = Turned(*FSource, RelativeAngle(FAngle, ANewAngle), invert);
  FAngle = ANewAngle;
  FInverted = ANewInverted;
  ++FSourceUpdates;
}

void TLoupeThread::Draw(const TLoupeGeometry& AGeometry, TPoint AViewPos) {
  const TRect& clip = AGeometry.Clipped;
  TBitmap& dest = *FDestination;
  // The mode comes from the same rate and interpolation setting that ComputeLoupeGeometry used, so
  // Dest and DestWidth fit the branch taken.
  switch (LoupeMode(AGeometry.Rate, FHost.LoupeInterpolate())) {
    case lmStretch:
      Prepare(dest, AGeometry.DestWidth, AGeometry.DestHeight, FBackColor);
      if (!clip.IsEmpty()) {
        HDC dc = dest.Canvas().Handle();
        // COLORONCOLOR drops or repeats rows and columns instead of blending them, so enlarged
        // pixels stay sharp squares.
        SetStretchBltMode(dc, COLORONCOLOR);
        const TRect& to = AGeometry.Dest;
        // Only the clipped part goes onto Dest; the rest of the picture keeps the back colour that
        // Prepare filled.
        StretchBlt(dc, to.Left, to.Top, to.Width(), to.Height(), FSource->Canvas().Handle(), clip.Left, clip.Top,
                   clip.Width(), clip.Height(), SRCCOPY);
      }
      break;
    case lmInterpolate: {
      // Enlarging: the source area is smaller than the loupe.
      const int w = static_cast<int>(AGeometry.Source.Width());
      const int h = static_cast<int>(AGeometry.Source.Height());
      Prepare(*FWork, w, h, FBackColor);
      FMaxWorkPixels = std::max<int64_t>(FMaxWorkPixels, int64_t{w} * h);
      if (!clip.IsEmpty())
        BitBlt(FWork->Canvas().Handle(), static_cast<int>(clip.Left - AGeometry.Source.Left),
               static_cast<int>(clip.Top - AGeometry.Source.Top), clip.Width(), clip.Height(),
               FSource->Canvas().Handle(), clip.Left, clip.Top, SRCCOPY);
      EnlargeGdiPlus(*FWork, dest, AGeometry.Rate);
      // The work bitmap is shrunk to nothing after each drawing, so it holds no pixels between
      // moves; FMaxWorkPixels keeps the largest size it reached.
      FWork->SetSize(0, 0);
      break;
    }
    case lmShrink:
      Prepare(dest, AGeometry.DestWidth, AGeometry.DestHeight, FBackColor);
      if (!clip.IsEmpty()) {
        // Box-filtered straight from the part of the source inside the bitmap: no copy
        // of the area, however large the rate makes it.
        TPixelRows from = RowsOf(*FSource);
        // The view of the source starts at the clipped corner, at 3 bytes per pixel, because
        // Turned always makes the source 24-bit.
        from.Bits = from.Row(clip.Top) + ptrdiff_t{clip.Left} * 3;
        from.Width = clip.Width();
        from.Height = clip.Height();
        const TRect& to = AGeometry.Dest;
        TPixelTarget target = TargetOf(dest);
        // The target is narrowed to Dest in the same way, so ShrinkTurned fills only that
        // rectangle; it gets angle 0 and no inversion because the source is already turned.
        target.Bits = target.Row(to.Top) + ptrdiff_t{to.Left} * 3;
        target.Width = to.Width();
        target.Height = to.Height();
        ShrinkTurned(from, 0, false, target);
      }
      break;
  }
  TQdBmpView& loupe = FHost.LoupeControl();
  loupe.Assign(dest);
  // Centred on the cursor in the view's coordinates; ShowAt is used only while the control is
  // hidden, and MoveTo on every drawing.
  const int left = AViewPos.X - FLoupeWidth / 2;
  const int top = AViewPos.Y - FLoupeHeight / 2;
  if (!loupe.Visible()) loupe.ShowAt(left, top);
  loupe.MoveTo(left, top);
  ++FDrawCount;
}
