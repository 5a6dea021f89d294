/*
 * Thin drawing helpers that keep no state. The canvas overloads adapt a canvas to the injected
 * measure of QdTextFit, so the fitting logic itself never touches a device. Colour, rectangle and
 * point conversions feed the GDI+ builders, which return brushes, pens, paths and bitmaps in
 * unique_ptr, so callers own them and need no explicit delete. The image-list and PNG helpers
 * build or change an image in place, and change the target only once every earlier step has
 * succeeded.
 */
#include "QdUnits/common/QdDrawUtils.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"

namespace {

// Adapts the canvas's TextFit to a TTextMeasureFunc: Fit goes straight into extent.Fit and the
// width comes from size.cx. The lambda captures the canvas by reference, so the returned function
// must not outlive it; here it lives only for one fitting call.
TTextMeasureFunc CanvasMeasure(TCanvas& canvas) {
  return [&canvas](StringView text, int maxWidth, TTextExtent& extent) {
    TSize size;
    if (!canvas.TextFit(text, maxWidth, extent.Fit, size)) return false;
    extent.Width = size.cx;
    return true;
  };
}

}  // namespace

void FitTextWithEllipsis(TCanvas& ACanvas, int AMaxWidth, StringView AText, String& AFitText, bool& ATruncated) {
  FitTextWithEllipsis(CanvasMeasure(ACanvas), AMaxWidth, AText, AFitText, ATruncated);
}

void FitPathWithEllipsis(TCanvas& ACanvas, int AMaxWidth, StringView APath, String& AFitText, bool& ATruncated) {
  FitPathWithEllipsis(CanvasMeasure(ACanvas), AMaxWidth, APath, AFitText, ATruncated);
}

// Uses tmHeight of the canvas's current font. For example, a 20-pixel row and a 13-pixel font give
// a difference of 7, so the offset is 3.
int GetCenterOffset(TCanvas& ACanvas, int AHeight) { return CenterOffset(AHeight, ACanvas.TextMetrics().tmHeight); }

TGPColor ColorToArgb(TColor AColor, BYTE AAlpha) {
  // ColorToRGB first resolves a system colour such as clBtnFace to plain RGB, so that the
  // Get?Value macros read real components.
  TColor c = ColorToRGB(AColor);
  return Gdiplus::Color::MakeARGB(AAlpha, GetRValue(c), GetGValue(c), GetBValue(c));
}

TGPRect RectToGpRect(const TRect& ARect) {
  // GDI+ Rect takes a width and a height, and its last column lies at X + Width. For example,
  // TRect(0,0,10,10) becomes Rect(0,0,9,9), so a one-pixel stroke along the right and bottom edges
  // stays on columns and rows 9, inside the source rectangle.
  return TGPRect(ARect.Left, ARect.Top, ARect.Right - ARect.Left - 1, ARect.Bottom - ARect.Top - 1);
}

TGPPoint PointToGpPoint(const TPoint& APoint) { return TGPPoint(APoint.X, APoint.Y); }

std::unique_ptr<Gdiplus::SolidBrush> CreateGpSolidBrush(TGPColor AColor) {
  return std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(AColor));
}

std::unique_ptr<Gdiplus::Pen> CreateGpPen(TGPColor AColor, int AWidth) {
  return std::make_unique<Gdiplus::Pen>(Gdiplus::Color(AColor), static_cast<Gdiplus::REAL>(AWidth));
}

std::unique_ptr<Gdiplus::LinearGradientBrush> CreateGradientBrush(TGradientDirection ADirection, const TGPPoint& AStart,
                                                                  const TGPPoint& AHorzEnd, const TGPPoint& AVertEnd,
                                                                  TGPColor AStartColor, TGPColor AEndColor) {
  // Only one of the two end points is used; the other is ignored.
  const TGPPoint& end = ADirection == gdHorizontal ? AHorzEnd : AVertEnd;
  return std::make_unique<Gdiplus::LinearGradientBrush>(AStart, end, Gdiplus::Color(AStartColor),
                                                        Gdiplus::Color(AEndColor));
}

std::unique_ptr<Gdiplus::GraphicsPath> CreateArrowPath(const TGPRect& ARect, TArrowGlyph AGlyph) {
  using Gdiplus::REAL;
  // The coordinates are REAL so that the apex of an odd-sized rectangle can sit on a half pixel.
  // For example, Rect(0,0,5,3) with agDown gives a base from (0,0) to (5,0) and an apex at
  // (2.5,3).
  const REAL x = static_cast<REAL>(ARect.X), y = static_cast<REAL>(ARect.Y);
  const REAL r = static_cast<REAL>(ARect.X + ARect.Width), b = static_cast<REAL>(ARect.Y + ARect.Height);
  const REAL midX = x + ARect.Width / REAL(2), midY = y + ARect.Height / REAL(2);
  struct {
    Gdiplus::PointF BaseFrom, BaseTo, Apex;
  } shape;
  switch (AGlyph) {
    case agUp: shape = {{x, b}, {r, b}, {midX, y}}; break;
    case agDown: shape = {{x, y}, {r, y}, {midX, b}}; break;
    case agLeft: shape = {{r, y}, {r, b}, {x, midY}}; break;
    case agRight:
    // Any value outside the four glyphs draws a right arrow.
    default: shape = {{x, y}, {x, b}, {r, midY}}; break;
  }
  auto path = std::make_unique<Gdiplus::GraphicsPath>();
  // Two lines and CloseFigure make the triangle; CloseFigure adds the side from the apex back to
  // BaseFrom.
  path->AddLine(shape.BaseFrom, shape.BaseTo);
  path->AddLine(shape.BaseTo, shape.Apex);
  path->CloseFigure();
  return path;
}

std::unique_ptr<Gdiplus::GraphicsPath> CreateTabPath(const TGPRect& ARect, int ARadius, TTabPosition APosition,
                                                     bool AIsActive, bool ACloseFigure) {
  // d is the corner diameter; each arc is drawn in a d-by-d box at the corner.
  const int d = 2 * ARadius;
  const int x = ARect.X, y = ARect.Y, r = ARect.X + ARect.Width, b = ARect.Y + ARect.Height;
  struct TArc {
    int X, Y;
    Gdiplus::REAL Start, Sweep;
  };
  struct {
    TGPPoint LineFrom, LineTo;
    TArc Arc1, Arc2;
    TGPPoint EndFrom, EndTo;
  } s;
  switch (APosition) {
    // Each case starts at the open edge and goes up one side to the first arc. The two arcs round
    // the outer corners, and GDI+ joins them with a straight line. EndFrom and EndTo run back down
    // to the open edge. Negative sweeps trace the arcs the other way round, for the bottom and
    // left tabs.
    case tpTop: s = {{x, b}, {x, y + d}, {x, y, 180, 90}, {r - d, y, 270, 90}, {r, y + d}, {r, b}}; break;
    case tpBottom: s = {{x, y}, {x, b - d}, {x, b - d, -180, -90}, {r - d, b - d, -270, -90}, {r, b - d}, {r, y}}; break;
    case tpLeft: s = {{r, y}, {x + d, y}, {x, y, -90, -90}, {x, b - d, -180, -90}, {x + d, b}, {r, b}}; break;
    case tpRight:
    default: s = {{x, y}, {r - d, y}, {r - d, y, 270, 90}, {r - d, b - d, 0, 90}, {r - d, b}, {x, b}}; break;
  }
  auto path = std::make_unique<Gdiplus::GraphicsPath>();
  path->AddLine(s.LineFrom, s.LineTo);
  path->AddArc(s.Arc1.X, s.Arc1.Y, d, d, s.Arc1.Start, s.Arc1.Sweep);
  path->AddArc(s.Arc2.X, s.Arc2.Y, d, d, s.Arc2.Start, s.Arc2.Sweep);
  path->AddLine(s.EndFrom, s.EndTo);
  // CloseFigure draws the open edge (for tpTop, from (r,b) back to (x,b)); an active tab always
  // leaves it open.
  if (!AIsActive && ACloseFigure) path->CloseFigure();
  return path;
}

std::unique_ptr<Gdiplus::GraphicsPath> CreateRoundRectPath(const TGPRect& ARect, int ARadius) {
  const int d = 2 * ARadius;
  const int x = ARect.X, y = ARect.Y, r = ARect.X + ARect.Width, b = ARect.Y + ARect.Height;
  auto path = std::make_unique<Gdiplus::GraphicsPath>();
  // The outline starts on the left edge at (x, b - ARadius). The bottom-left arc, from 90 to 180
  // degrees, ends at that same point, so the outline is closed without CloseFigure. GDI+ links
  // each arc to the next with a straight edge.
  path->AddLine(x, b - ARadius, x, y + d);
  path->AddArc(x, y, d, d, 180, 90);
  path->AddArc(r - d, y, d, d, 270, 90);
  path->AddArc(r - d, b - d, d, d, 0, 90);
  path->AddArc(x, b - d, d, d, 90, 90);
  return path;
}

std::unique_ptr<Gdiplus::Bitmap> BitmapToGpBitmap(const TBitmap& ABitmap) {
  // The resulting GDI+ bitmap is owned by the returned unique_ptr.
  return std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromHBITMAP(ABitmap.Handle(), ABitmap.Palette()));
}

void RemovePendingClick(HWND AWnd, UINT AMsg) {
  MSG msg;
  // PM_REMOVE takes at most one matching message. If that message is WM_QUIT, it is posted again
  // with its exit code, so the message loop still ends.
  if (PeekMessageW(&msg, AWnd, AMsg, AMsg, PM_REMOVE) && msg.message == WM_QUIT)
    PostQuitMessage(static_cast<int>(msg.wParam));
}

void RemovePngGamma(TPngImage& APng) {
  const TPngColorType type = APng.ColorType();
  // Grayscale colour types keep their gAMA chunk, and so does an empty image.
  if (!APng.Empty() && (type == pctRGB || type == pctPalette || type == pctRGBAlpha)) APng.RemoveChunk("gAMA");
}

void ImageListToPng(TPngImage& APng, HIMAGELIST AImageList, int AIndex) {
  struct TIconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
  };
  // The deleter destroys the icon on every return path, including the early ones.
  std::unique_ptr<std::remove_pointer_t<HICON>, TIconDeleter> icon(ImageList_GetIcon(AImageList, AIndex, ILD_NORMAL));
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon.get(), &info)) return;
  // GetIconInfo hands over new colour and mask bitmaps; they are held in TGdiObject wrappers until
  // the function returns.
  TGdiObject<HBITMAP> colour(info.hbmColor), mask(info.hbmMask);
  BITMAP bm{};
  // An icon without a colour bitmap (a monochrome one) stops here, so APng stays unchanged.
  if (!colour || !mask || !GetObjectW(colour.get(), sizeof(bm), &bm)) return;

  TBitmap image(bm.bmWidth, bm.bmHeight, pf24bit);
  TMemoryDC dc(CreateCompatibleDC(nullptr));
  HGDIOBJ old = SelectObject(dc.get(), colour.get());
  // Copies the colour bitmap into a 24-bit image; any alpha of the icon is dropped here and
  // rebuilt from the mask below.
  BitBlt(image.Canvas().Handle(), 0, 0, bm.bmWidth, bm.bmHeight, dc.get(), 0, 0, SRCCOPY);
  // With the mask selected, GetPixel reads it: a black (0) mask pixel becomes alpha 255 (opaque),
  // and any other value becomes 0 (transparent).
  SelectObject(dc.get(), mask.get());
  TPngImage png;
  png.Assign(image);
  png.CreateAlpha();
  for (int y = 0; y < bm.bmHeight; ++y) {
    uint8_t* alpha = png.AlphaScanline(y);
    for (int x = 0; x < bm.bmWidth; ++x) alpha[x] = GetPixel(dc.get(), x, y) == 0 ? 255 : 0;
  }
  // Puts the original bitmap back, so that neither icon bitmap is still selected into the DC when
  // they are released.
  SelectObject(dc.get(), old);
  // APng is assigned only here, so every failure above leaves it as it was.
  APng.Assign(png);
}
