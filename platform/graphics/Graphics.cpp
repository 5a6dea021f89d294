/*
 * Font, brush and pen keep their attributes and make their GDI handle only when it is asked for; a
 * change fires OnChange first and then frees the handle. The canvas hooks each OnChange to select
 * the context's original object back in and clear that object's state bit. Every drawing call then
 * runs RequireState, which selects only the objects it needs and remembers what they replaced.
 * RestoreObjects puts those originals back on detach, Refresh or destruction. Pictures draw
 * themselves through TGraphic::Draw, and Frame3D paints its strips with brushes it owns for the
 * call.
 */
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <vector>

#include "platform/base/Win32Str.h"

RECT ToRECT(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
TRect ToTRect(const RECT& r) { return TRect{r.left, r.top, r.right, r.bottom}; }

namespace {

// Measured once, on the first call, in a function-local static. The value is 96 when there is no
// screen context or the reported value is not positive.
int ScreenPixelsPerInch() {
  static const int ppi = [] {
    HDC dc = GetDC(nullptr);
    int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
  }();
  return ppi;
}

// Masking to the low 24 bits drops the top byte, so GDI always gets a plain red, green and blue
// COLORREF.
COLORREF Rgb(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF; }

// Nulling the handle after deleting it makes a second call a no-op, and the owner's next Handle()
// call creates a fresh object.
template <class H>
void DeleteHandle(H& handle) {
  if (handle) {
    DeleteObject(handle);
    handle = nullptr;
  }
}

// Copies point by point into the POINT array that the Win32 Polyline and Polygon calls take.
std::vector<POINT> ToPOINTs(std::span<const TPoint> points) {
  std::vector<POINT> result;
  result.reserve(points.size());
  for (const TPoint& p : points) result.push_back(POINT{p.X, p.Y});
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFont

TFont::TFont() : FName(u"MS UI Gothic"), FPixelsPerInch(ScreenPixelsPerInch()) { FHeight = -MulDiv(9, FPixelsPerInch, 72); }

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() const { DeleteHandle(FHandle); }

// OnChange runs while the old handle still exists, so a canvas can select it out before it is
// deleted. handleChanges is false for colour and pixels-per-inch changes, because neither goes
// into the HFONT.
void TFont::Changed(bool handleChanges) {
  if (OnChange) OnChange(*this);
  if (handleChanges) FreeHandle();
}

// Everything is compared before copying, so OnChange fires at most once, and the handle survives
// when only the colour or pixels per inch differ.
void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  bool handleChanges = FName != source.FName || FHeight != source.FHeight || FStyle != source.FStyle ||
                       FCharset != source.FCharset;
  bool changes = handleChanges || FColor != source.FColor || FPixelsPerInch != source.FPixelsPerInch;
  FName = source.FName;
  FHeight = source.FHeight;
  FStyle = source.FStyle;
  FColor = source.FColor;
  FCharset = source.FCharset;
  FPixelsPerInch = source.FPixelsPerInch;
  if (changes) Changed(handleChanges);
}

// The face name is read only up to its terminator or LF_FACESIZE units. A weight of 700 or more
// counts as bold, so 600 does not. Colour and pixels per inch are kept, and Changed fires even
// when nothing differs.
void TFont::Assign(const LOGFONTW& source) {
  FName = ToString(source.lfFaceName, wcsnlen(source.lfFaceName, LF_FACESIZE));
  FHeight = source.lfHeight;
  FStyle = (source.lfWeight >= FW_BOLD ? fsBold : 0) | (source.lfItalic ? fsItalic : 0) |
           (source.lfUnderline ? fsUnderline : 0) | (source.lfStrikeOut ? fsStrikeOut : 0);
  FCharset = source.lfCharSet;
  Changed(true);
}

void TFont::SetName(const String& value) {
  if (value == FName) return;
  FName = value;
  Changed(true);
}

// Example: Height -12 at 96 pixels per inch gives -MulDiv(-12, 72, 96) = 9 points.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Example: 9 points at 96 pixels per inch sets Height -12; at 120 it sets -15.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetHeight(int pixels) {
  if (pixels == FHeight) return;
  FHeight = pixels;
  Changed(true);
}

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed(true);
}

// The colour reaches the context through SetTextColor in the canvas, so the handle is kept.
void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed(false);
}

void TFont::SetCharset(BYTE value) {
  if (value == FCharset) return;
  FCharset = value;
  Changed(true);
}

// Zero or less is ignored, which keeps Size's divisor positive. Height stays the same, so Height
// -12 reads as 9 points at 96 and as 6 points at 144.
void TFont::SetPixelsPerInch(int value) {
  if (value <= 0 || value == FPixelsPerInch) return;
  FPixelsPerInch = value;
  Changed(false);
}

// At most LF_FACESIZE - 1 units are copied, so the zeroed array keeps a terminator; a 40-unit name
// keeps 31. The cast relies on wchar_t being 16 bits wide, as it is on Windows.
LOGFONTW TFont::LogFont() const {
  LOGFONTW lf{};
  lf.lfHeight = FHeight;
  lf.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (FStyle & fsItalic) ? 1 : 0;
  lf.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  size_t n = std::min<size_t>(FName.size(), LF_FACESIZE - 1);
  std::copy_n(FName.data(), n, reinterpret_cast<char16_t*>(lf.lfFaceName));
  return lf;
}

// The handle is cached in a mutable field and stays owned by the font, which deletes it on the
// next handle change or in its destructor, so callers must not delete it.
HFONT TFont::Handle() const {
  if (!FHandle) {
    LOGFONTW lf = LogFont();
    FHandle = CreateFontIndirectW(&lf);
    if (!FHandle) throw EOutOfResources(u"Cannot create font: " + SysErrorMessage(GetLastError()));
  }
  return FHandle;
}

// ---------------------------------------------------------------------------
// TBrush

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() const { DeleteHandle(FHandle); }

// Both colour and style decide the handle, so every change frees it, after OnChange has let a
// canvas select it out.
void TBrush::Changed() {
  if (OnChange) OnChange(*this);
  FreeHandle();
}

// Equal attributes return early, with no OnChange and the handle kept.
void TBrush::Assign(const TBrush& source) {
  if (&source == this || (FColor == source.FColor && FStyle == source.FStyle)) return;
  FColor = source.FColor;
  FStyle = source.FStyle;
  Changed();
}

// The early return needs both the same colour and an already solid style.
void TBrush::SetColor(TColor value) {
  if (value == FColor && FStyle == bsSolid) return;
  FColor = value;
  FStyle = bsSolid;  // a colour given to a hollow brush makes it solid again
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

// The stock hollow brush is returned without being cached in FHandle, so FreeHandle never deletes
// a stock object.
HBRUSH TBrush::Handle() const {
  if (FStyle == bsClear) return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
  if (!FHandle) {
    FHandle = CreateSolidBrush(Rgb(FColor));
    if (!FHandle) throw EOutOfResources(u"Cannot create brush: " + SysErrorMessage(GetLastError()));
  }
  return FHandle;
}

// ---------------------------------------------------------------------------
// TPen

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() const { DeleteHandle(FHandle); }

// The mode is not part of the HPEN; the canvas applies it with SetROP2 when it reselects the pen.
void TPen::Changed(bool handleChanges) {
  if (OnChange) OnChange(*this);
  if (handleChanges) FreeHandle();
}

void TPen::Assign(const TPen& source) {
  if (&source == this) return;
  bool handleChanges = FColor != source.FColor || FWidth != source.FWidth || FStyle != source.FStyle;
  bool changes = handleChanges || FMode != source.FMode;
  FColor = source.FColor;
  FWidth = source.FWidth;
  FStyle = source.FStyle;
  FMode = source.FMode;
  if (changes) Changed(handleChanges);
}

void TPen::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed(true);
}

// Negative widths are ignored; in GDI a width of 0 draws one pixel wide.
void TPen::SetWidth(int value) {
  if (value < 0 || value == FWidth) return;
  FWidth = value;
  Changed(true);
}

void TPen::SetStyle(TPenStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed(true);
}

void TPen::SetMode(TPenMode value) {
  if (value == FMode) return;
  FMode = value;
  Changed(false);
}

// kStyles follows the order of TPenStyle, so psDot (2) gives PS_DOT, and any new style needs an
// entry here.
HPEN TPen::Handle() const {
  if (!FHandle) {
    static constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_NULL};
    FHandle = CreatePen(kStyles[FStyle], FWidth, Rgb(FColor));
    if (!FHandle) throw EOutOfResources(u"Cannot create pen: " + SysErrorMessage(GetLastError()));
  }
  return FHandle;
}

// ---------------------------------------------------------------------------
// TGraphic

void TGraphic::Assign(const TGraphic& source) {
  // The base class knows no source type, so it always asks the source; derived classes can
  // override this for sources they do know.
  if (&source == this) return;
  if (!source.AssignTo(*this)) throw EConvertError(u"Cannot assign this picture to that picture");
}

void TGraphic::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

void TGraphic::LoadFromClipboardFormat(UINT, HANDLE, HPALETTE) {
  throw EInvalidGraphicOperation(u"Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(UINT&, HANDLE&, HPALETTE&) const {
  throw EInvalidGraphicOperation(u"Unsupported clipboard format");
}

void TGraphic::Changed() {
  if (OnChange) OnChange(*this);
}

// ---------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  // A changed object is put out of the context first, so its old handle can be freed.
  FFont->OnChange = [this](TFont&) {
    // Clearing csFont makes the next RequireState select the new font handle and set its text
    // colour again.
    if (FHandle && (FState & csFont)) SelectObject(FHandle, FOldFont);
    FState &= ~csFont;
  };
  FBrush->OnChange = [this](TBrush&) {
    // On reselection RequireState also sets the background colour and mode again from the new
    // brush.
    if (FHandle && (FState & csBrush)) SelectObject(FHandle, FOldBrush);
    FState &= ~csBrush;
  };
  FPen->OnChange = [this](TPen&) {
    // A mode change does not free the pen handle, but clearing the bit still makes RequireState
    // apply the new mode through SetROP2.
    if (FHandle && (FState & csPen)) SelectObject(FHandle, FOldPen);
    FState &= ~csPen;
  };
}

// Delegates first, so the OnChange hooks are in place before the context is attached.
TCanvas::TCanvas(HDC dc) : TCanvas() { SetHandle(dc); }

// Only the original objects are selected back; the context itself is not deleted.
TCanvas::~TCanvas() { RestoreObjects(); }

// The base CreateHandle does nothing, so a base canvas without an attached context always throws
// here.
HDC TCanvas::Handle() {
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidGraphicOperation(u"Canvas does not allow drawing");
  return FHandle;
}

// The same context is ignored so its selections survive; any other one is restored first, because
// FState describes the old context.
void TCanvas::SetHandle(HDC dc) {
  if (dc == FHandle) return;
  RestoreObjects();
  FHandle = dc;
}

void TCanvas::Refresh() { RestoreObjects(); }

// FState is cleared even without a context, so every object is selected again before the next
// drawing.
void TCanvas::RestoreObjects() {
  if (FHandle) {
    if (FState & csFont) SelectObject(FHandle, FOldFont);
    if (FState & csBrush) SelectObject(FHandle, FOldBrush);
    if (FState & csPen) SelectObject(FHandle, FOldPen);
  }
  FState = 0;
}

// Only the missing bits are selected; for example, asking for csPen | csBrush while FState is
// csBrush selects only the pen. A bit is cleared whenever its original is restored, so FOld*
// always holds the context's own object and never one of ours.
void TCanvas::RequireState(unsigned state) {
  HDC dc = Handle();
  unsigned missing = state & ~FState;
  if (missing & csFont) {
    FOldFont = SelectObject(dc, FFont->Handle());
    SetTextColor(dc, Rgb(FFont->Color()));
  }
  if (missing & csBrush) {
    FOldBrush = SelectObject(dc, FBrush->Handle());
    SetBkColor(dc, Rgb(FBrush->Color()));
    SetBkMode(dc, FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE);
  }
  if (missing & csPen) {
    FOldPen = SelectObject(dc, FPen->Handle());
    // kRops follows the order of TPenMode, so pmXor (2) gives R2_XORPEN.
    static constexpr int kRops[] = {R2_COPYPEN, R2_NOT, R2_XORPEN, R2_NOTXORPEN};
    SetROP2(dc, kRops[FPen->Mode()]);
  }
  FState |= missing;
}

// Text needs the font for its glyphs and colour, and the brush for its background colour and mode.
void TCanvas::PrepareText() { RequireState(csFont | csBrush); }

// The brush handle goes straight to FillRect, so nothing is selected and FState is unchanged.
void TCanvas::FillRect(const TRect& rect) {
  RECT r = ToRECT(rect);
  ::FillRect(Handle(), &r, FBrush->Handle());
}

void TCanvas::FrameRect(const TRect& rect) {
  RECT r = ToRECT(rect);
  ::FrameRect(Handle(), &r, FBrush->Handle());
}

// RequireState calls Handle(), so FHandle is valid when it is used directly on the next line.
void TCanvas::Rectangle(const TRect& rect) {
  RequireState(csPen | csBrush);
  ::Rectangle(FHandle, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

// Moving the current position needs no pen, so only the context is made sure of.
void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(int x, int y) {
  RequireState(csPen | csBrush);
  ::LineTo(FHandle, x, y);
}

TPoint TCanvas::PenPos() {
  POINT p{};
  GetCurrentPositionEx(Handle(), &p);
  return {p.x, p.y};
}

// An empty span reaches GDI with a count of 0.
void TCanvas::Polyline(std::span<const TPoint> points) {
  RequireState(csPen | csBrush);
  std::vector<POINT> p = ToPOINTs(points);
  ::Polyline(FHandle, p.data(), static_cast<int>(p.size()));
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  RequireState(csPen | csBrush);
  std::vector<POINT> p = ToPOINTs(points);
  ::Polygon(FHandle, p.data(), static_cast<int>(p.size()));
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  PrepareText();  // the dotted pattern takes the text and background colours
  RECT r = ToRECT(rect);
  ::DrawFocusRect(FHandle, &r);
}

// CLR_INVALID, returned for example outside the clipping region, becomes clNone.
TColor TCanvas::Pixel(int x, int y) {
  COLORREF c = GetPixel(Handle(), x, y);
  return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor color) { ::SetPixelV(Handle(), x, y, Rgb(color)); }

void TCanvas::TextOut(int x, int y, StringView text) {
  PrepareText();
  ::TextOutW(FHandle, x, y, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()));
}

// ETO_OPAQUE, used only for a brush that is not bsClear, fills the clip rectangle with the
// background colour that PrepareText set.
void TCanvas::TextRect(const TRect& clip, int x, int y, StringView text) {
  UINT options = ETO_CLIPPED | (FBrush->Style() == bsClear ? 0 : ETO_OPAQUE);
  ExtTextOut(x, y, options, &clip, text);
}

// A null rect passes null to GDI; dx, when given, needs text.size() entries.
void TCanvas::ExtTextOut(int x, int y, UINT options, const TRect* rect, StringView text, const int* dx) {
  PrepareText();
  RECT r = rect ? ToRECT(*rect) : RECT{};
  ::ExtTextOutW(FHandle, x, y, options, rect ? &r : nullptr, reinterpret_cast<const wchar_t*>(text.data()),
                static_cast<UINT>(text.size()), dx);
}

// The rectangle is written back, so a DT_CALCRECT extent reaches the caller.
int TCanvas::DrawText(StringView text, TRect& rect, UINT format) {
  PrepareText();
  RECT r = ToRECT(rect);
  int height = ::DrawTextW(FHandle, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &r,
                           format);
  rect = ToTRect(r);
  return height;
}

TSize TCanvas::TextExtent(StringView text) {
  RequireState(csFont);
  SIZE s{};
  GetTextExtentPoint32W(FHandle, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &s);
  return {s.cx, s.cy};
}

// A negative maxExtent is clamped to 0. On failure, fit and size are left untouched. If six units
// were 7 pixels each and maxExtent were 20, fit would be 2 and size.cx 42.
bool TCanvas::TextFit(StringView text, int maxExtent, int& fit, TSize& size) {
  RequireState(csFont);
  SIZE s{};
  INT n = 0;
  if (!GetTextExtentExPointW(FHandle, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
                             std::max(maxExtent, 0), &n, nullptr, &s))
    return false;
  fit = n;
  size = {s.cx, s.cy};
  return true;
}

// A failed call returns the zero-filled structure.
TEXTMETRICW TCanvas::TextMetrics() {
  RequireState(csFont);
  TEXTMETRICW tm{};
  GetTextMetricsW(FHandle, &tm);
  return tm;
}

UINT TCanvas::TextAlign() { return GetTextAlign(Handle()); }

void TCanvas::SetTextAlign(UINT flags) { ::SetTextAlign(Handle(), flags); }

// Empty pictures are skipped; any other is drawn at its own width and height from (x, y).
void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  if (!graphic.Empty()) graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (!graphic.Empty()) graphic.Draw(*this, rect);
}

// The source's Handle() may create its context or throw. Equal sizes copy without stretching.
void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  PrepareText();  // a monochrome source takes the text and background colours
  HDC src = source.Handle();
  ::StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), src, sourceRect.Left, sourceRect.Top,
               sourceRect.Width(), sourceRect.Height(), FCopyMode);
}

// An empty rectangle returns before a context is needed. TRIVERTEX channels are 16 bits wide, so a
// red value of 0xFF becomes 0xFF00. GRADIENT_RECT {0, 1} pairs the top-left vertex with the
// bottom-right one.
void TCanvas::GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction) {
  if (rect.IsEmpty()) return;
  auto vertex = [](int x, int y, TColor color) {
    COLORREF c = Rgb(color);
    return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) << 8), static_cast<COLOR16>(GetGValue(c) << 8),
                     static_cast<COLOR16>(GetBValue(c) << 8), 0};
  };
  TRIVERTEX v[2] = {vertex(rect.Left, rect.Top, startColor), vertex(rect.Right, rect.Bottom, endColor)};
  GRADIENT_RECT g{0, 1};
  ::GradientFill(Handle(), v, 2, &g, 1, direction == gdHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void TCanvas::AlphaBlend(const TRect& dest, TCanvas& source, const TRect& sourceRect, BYTE constantAlpha,
                         bool perPixelAlpha) {
  // With constantAlpha 255 and no per-pixel alpha, the source covers the destination fully.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, static_cast<BYTE>(perPixelAlpha ? AC_SRC_ALPHA : 0)};
  HDC src = source.Handle();
  ::AlphaBlend(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), src, sourceRect.Left, sourceRect.Top,
               sourceRect.Width(), sourceRect.Height(), blend);
}

// If GetClipBox fails, the zeroed rectangle is returned.
TRect TCanvas::ClipRect() {
  RECT r{};
  GetClipBox(Handle(), &r);
  return ToTRect(r);
}

// The lock is recursive, so the same thread may lock twice and LockCount reads 2. The count is
// atomic, so it can be read without holding the lock.
void TCanvas::Lock() {
  FLock.lock();
  ++FLockCount;
}

// The count drops before the mutex is released, so it reaches 0 while the lock is still held.
void TCanvas::Unlock() {
  --FLockCount;
  FLock.unlock();
}

// The count rises only when the lock was actually taken.
bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

// ---------------------------------------------------------------------------

void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
  // The two brushes are owned for the call and deleted when it returns.
  HDC dc = canvas.Handle();
  TGdiObject<HBRUSH> top(CreateSolidBrush(Rgb(topColor)));
  TGdiObject<HBRUSH> bottom(CreateSolidBrush(Rgb(bottomColor)));
  // The loop stops after width passes, or earlier once the rectangle becomes empty.
  for (int i = 0; i < width && !rect.IsEmpty(); ++i) {
    // The top-right and bottom-left corner pixels belong to the bottom colour.
    RECT strips[4] = {{rect.Left, rect.Top, rect.Right - 1, rect.Top + 1},
                      {rect.Left, rect.Top, rect.Left + 1, rect.Bottom - 1},
                      {rect.Right - 1, rect.Top, rect.Right, rect.Bottom},
                      {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}};
    ::FillRect(dc, &strips[0], top.get());
    ::FillRect(dc, &strips[1], top.get());
    ::FillRect(dc, &strips[2], bottom.get());
    ::FillRect(dc, &strips[3], bottom.get());
    // Each pass shrinks the rectangle by one on every side, so 0,0,10,10 with width 2 leaves
    // 2,2,8,8 for the caller.
    rect.Inflate(-1, -1);
  }
}
