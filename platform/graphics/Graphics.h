#pragma once
// Fonts, brushes, pens and the canvas over a GDI device context, and the base class of
// every picture (bitmaps, PNG images, the picture classes of the image formats).
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>

#include "platform/graphics/Color.h"
#include "platform/base/Exception.h"
#include "platform/graphics/GradientDirection.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"

class TCanvas;
class TStream;

// Owners of raw GDI handles: TGdiObject<HBRUSH> brush(CreateSolidBrush(...)).
struct TGdiObjectDeleter {
  void operator()(void* handle) const { DeleteObject(static_cast<HGDIOBJ>(handle)); }
};
template <class H>
using TGdiObject = std::unique_ptr<std::remove_pointer_t<H>, TGdiObjectDeleter>;
struct TDCDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using TMemoryDC = std::unique_ptr<std::remove_pointer_t<HDC>, TDCDeleter>;

RECT ToRECT(const TRect& r);
TRect ToTRect(const RECT& r);

// ---------------------------------------------------------------------------
// Font

using TFontStyles = unsigned;  // a set of the bits below
inline constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

class TFont {
 public:
  TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  ~TFont();

  // Copies every attribute and fires OnChange once (when something differs).
  void Assign(const TFont& source);
  // Takes the attributes of a system font (the screen's menu, message or hint font).
  void Assign(const LOGFONTW& source);

  const String& Name() const { return FName; }
  void SetName(const String& value);
  // Size in points at PixelsPerInch; Height in pixels (negative: character height, as
  // in LOGFONT). Setting one changes the other.
  int Size() const;
  void SetSize(int points);
  int Height() const { return FHeight; }
  void SetHeight(int pixels);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  BYTE Charset() const { return FCharset; }
  void SetCharset(BYTE value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);  // keeps Height, so Size follows

  // Made on demand from the attributes and owned by the font; invalid after a change.
  HFONT Handle() const;
  LOGFONTW LogFont() const;

  // Fired after every change, before the old handle is freed.
  std::function<void(TFont&)> OnChange;

 private:
  void Changed(bool handleChanges);
  void FreeHandle() const;

  String FName;
  int FHeight;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  BYTE FCharset = DEFAULT_CHARSET;
  int FPixelsPerInch;
  mutable HFONT FHandle = nullptr;
};

// ---------------------------------------------------------------------------
// Brush and pen

enum TBrushStyle { bsSolid, bsClear };

class TBrush {
 public:
  TBrush() = default;
  TBrush(const TBrush&) = delete;
  TBrush& operator=(const TBrush&) = delete;
  ~TBrush();

  void Assign(const TBrush& source);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);  // also makes a bsClear brush solid
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle value);
  HBRUSH Handle() const;  // bsClear gives the stock hollow brush

  std::function<void(TBrush&)> OnChange;

 private:
  void Changed();
  void FreeHandle() const;

  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  mutable HBRUSH FHandle = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psClear };
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor };

class TPen {
 public:
  TPen() = default;
  TPen(const TPen&) = delete;
  TPen& operator=(const TPen&) = delete;
  ~TPen();

  void Assign(const TPen& source);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  int Width() const { return FWidth; }
  void SetWidth(int value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return FMode; }  // applied by the canvas (SetROP2)
  void SetMode(TPenMode value);
  HPEN Handle() const;

  std::function<void(TPen&)> OnChange;

 private:
  void Changed(bool handleChanges);
  void FreeHandle() const;

  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  mutable HPEN FHandle = nullptr;
};

// ---------------------------------------------------------------------------
// Graphic: what a canvas can draw and the clipboard can take.

class TGraphic {
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  virtual ~TGraphic() = default;

  // Copies the source's picture; when this class does not know the source, the source's
  // AssignTo is asked, and when that declines EConvertError is raised.
  virtual void Assign(const TGraphic& source);
  // Fills the destination from this picture; false when the destination is unknown.
  virtual bool AssignTo(TGraphic& dest) const { return false; }

  // Draws the picture stretched to the rectangle.
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  // Clipboard forms. The defaults raise EInvalidGraphicOperation; the data handle
  // given out is owned by whoever takes it (the clipboard, once set).
  virtual void LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE palette);
  virtual void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const;

  // Fired after the picture changed (loaded, resized, drawn into, a new frame).
  std::function<void(TGraphic&)> OnChange;

 protected:
  virtual void Changed();

 private:
  bool FTransparent = false;
};

// ---------------------------------------------------------------------------
// Canvas

class TCanvas {
 public:
  TCanvas();
  // A canvas over a device context it does not own.
  explicit TCanvas(HDC dc);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  virtual ~TCanvas();

  // The device context; a derived canvas makes one on demand (CreateHandle).
  HDC Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Attaches a context (nullptr detaches); the previous one gets its objects back.
  void SetHandle(HDC dc);
  // Puts the context's original font, brush and pen back; they are selected again
  // before the next drawing.
  void Refresh();

  TFont& Font() { return *FFont; }
  TBrush& Brush() { return *FBrush; }
  TPen& Pen() { return *FPen; }
  const TFont& Font() const { return *FFont; }
  const TBrush& Brush() const { return *FBrush; }
  const TPen& Pen() const { return *FPen; }

  // Raster operation of Draw, StretchDraw and CopyRect (SRCCOPY, SRCINVERT, DSTINVERT ...).
  DWORD CopyMode() const { return FCopyMode; }
  void SetCopyMode(DWORD rop) { FCopyMode = rop; }

  // Shapes: the brush fills, the pen outlines.
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);  // one pixel, in the brush
  void Rectangle(const TRect& rect);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);  // the end pixel is not set
  TPoint PenPos();
  void Polyline(std::span<const TPoint> points);
  void Polygon(std::span<const TPoint> points);
  void DrawFocusRect(const TRect& rect);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  // Text in the font's colour; the background is filled in the brush colour unless the
  // brush style is bsClear (then transparent).
  void TextOut(int x, int y, StringView text);
  void TextRect(const TRect& clip, int x, int y, StringView text);  // clipped to clip
  // ExtTextOutW: options ETO_CLIPPED / ETO_OPAQUE, an optional rectangle, and optional
  // advances (one per UTF-16 unit, as many as text.size()).
  void ExtTextOut(int x, int y, UINT options, const TRect* rect, StringView text, const int* dx = nullptr);
  // DrawTextW with the given DT_ flags (DT_WORDBREAK, DT_NOPREFIX, DT_CALCRECT ...);
  // returns the text's height. With DT_CALCRECT the rectangle receives the extent.
  int DrawText(StringView text, TRect& rect, UINT format);
  TSize TextExtent(StringView text);
  int TextWidth(StringView text) { return TextExtent(text).cx; }
  int TextHeight(StringView text) { return TextExtent(text).cy; }
  // Width of the whole text and how many leading units fit into maxExtent pixels;
  // false when measuring fails.
  bool TextFit(StringView text, int maxExtent, int& fit, TSize& size);
  TEXTMETRICW TextMetrics();
  // Current text alignment flags (TA_LEFT, TA_RIGHT, TA_CENTER, TA_TOP, TA_BOTTOM ...).
  UINT TextAlign();
  void SetTextAlign(UINT flags);

  // Pictures: at (x, y) in their own size, or stretched to a rectangle.
  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const TRect& rect, const TGraphic& graphic);
  // Copies (stretching when the sizes differ) with CopyMode.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
  // Linear two-colour gradient over the rectangle: start at the left or top.
  void GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction);
  // Blends source over this canvas with a constant alpha, and with the source's
  // per-pixel alpha (premultiplied, 32-bit) when perPixelAlpha is set.
  void AlphaBlend(const TRect& dest, TCanvas& source, const TRect& sourceRect, BYTE constantAlpha,
                  bool perPixelAlpha = false);

  TRect ClipRect();

  // Recursive lock held by whoever draws into the canvas from more than one thread.
  void Lock();
  void Unlock();
  bool TryLock();
  int LockCount() const { return FLockCount; }

 protected:
  // A derived canvas attaches its context here (SetHandle) when Handle is asked for.
  virtual void CreateHandle() {}

 private:
  enum : unsigned { csFont = 1, csBrush = 2, csPen = 4 };
  void RequireState(unsigned state);
  void RestoreObjects();
  void PrepareText();

  HDC FHandle = nullptr;
  unsigned FState = 0;
  HGDIOBJ FOldFont = nullptr;
  HGDIOBJ FOldBrush = nullptr;
  HGDIOBJ FOldPen = nullptr;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  DWORD FCopyMode = SRCCOPY;
  std::recursive_mutex FLock;
  std::atomic<int> FLockCount = 0;
};

// Holds a canvas lock for a scope.
class TCanvasLock {
 public:
  explicit TCanvasLock(TCanvas& canvas) : FCanvas(canvas) { FCanvas.Lock(); }
  ~TCanvasLock() { FCanvas.Unlock(); }
  TCanvasLock(const TCanvasLock&) = delete;
  TCanvasLock& operator=(const TCanvasLock&) = delete;

 private:
  TCanvas& FCanvas;
};

// A 3-D frame of the given width on the rectangle's edge: top and left in topColor,
// bottom and right in bottomColor. The rectangle shrinks by the width on every side.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);
