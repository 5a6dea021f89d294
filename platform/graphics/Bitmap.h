#pragma once
// A device-independent bitmap (DIB section, rows top-down) with a canvas of its own.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/PixelBuffer.h"

enum TPixelFormat { pf1bit, pf24bit, pf32bit };
// afDefined: a pf32bit bitmap's fourth byte is its (straight, not premultiplied) alpha,
// which Draw blends over the destination; afIgnored: the pixels are drawn opaque.
enum TAlphaFormat { afIgnored, afDefined };

// BITMAPINFO with room for the colour table of a 1-bit bitmap (black, white).
struct TDibInfo {
  BITMAPINFOHEADER Header{};
  RGBQUAD Colors[2]{};
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};
// The header of uncompressed pixels of 1, 24 or 32 bits; a negative height is top-down.
TDibInfo MakeDibInfo(int width, int height, int bitCount);

// Delivers pixels y, left .. left + count - 1 of a picture as straight-alpha BGRA.
using TAlphaRowSource = std::function<void(int y, int left, int count, uint8_t* out)>;
// Draws such a picture unscaled into rect (its size) over what the canvas holds, blended
// by its alpha. Only the rows and columns the canvas's clip shows are asked for, a band
// at a time: no copy of the whole picture is made.
void DrawAlphaRows(TCanvas& canvas, const TRect& rect, const TAlphaRowSource& rows);

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf32bit);
  ~TBitmap() override;

  // From another bitmap: a copy of its pixels, format and transparency settings.
  void Assign(const TGraphic& source) override;
  // Draws with the destination canvas's CopyMode; with Transparent set and a
  // TransparentColor other than clNone, pixels of that colour are left out; with alpha
  // defined, blended by it.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int value) override { SetSize(value, FHeight); }
  void SetHeight(int value) override { SetSize(FWidth, value); }
  // Keeps the pixels of the common area; new pixels are black (zero).
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Converts the pixels to the new format (to pf1bit: by GDI's nearest of black and white).
  void SetPixelFormat(TPixelFormat value);
  int BitsPerPixel() const;
  // Row y, counted from the top; rows are RowBytes() apart (a multiple of 4).
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;
  int RowBytes() const;

  TCanvas& Canvas();
  HBITMAP Handle() const { return FHandle.get(); }
  // The palette of a pf1bit bitmap (black, white); nullptr for the other formats.
  HPALETTE Palette() const;

  // Kept while the bitmap stays pf32bit with its pixels; anything else resets it.
  TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat value);

  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor value);

  // BMP file form. Loading accepts 1, 4, 8, 16, 24 and 32 bits per pixel (also RLE and
  // bit fields); 32-bit files give pf32bit, all others pf24bit. Alpha is defined when
  // the header declares it and the pixels are neither all opaque nor all 0 (which
  // writers that never meant alpha leave). Bad data raises EInvalidGraphic.
  void LoadFromStream(TStream& stream) override;
  // The same from a whole BMP file in memory (its "BM" first).
  void LoadFromBmpFile(std::span<const uint8_t> file);
  // Takes decoded pixels as pf32bit (with their alpha) or pf24bit.
  void LoadFromPixels(const TPixelBuffer& pixels, TPixelFormat format);
  void SaveToStream(TStream& stream) const override;
  // The BMP file SaveToStream writes, straight into memory of BmpFileSize() bytes
  // (0 for an empty bitmap, which writes nothing).
  size_t BmpFileSize() const;
  void WriteBmpFile(uint8_t* out) const;
  // CF_DIB.
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const override;
  // The bytes of that form for a bitmap of the size and format.
  static int64_t DibSizeOf(int width, int height, TPixelFormat format);

  // The largest bitmap made: more pixels than this raise EOutOfResources.
  static constexpr int64_t kMaxPixels = kMaxBitmapPixels;

  // The most bytes of scratch pixels that one Draw of an alpha bitmap held, since the
  // last reset: for checks that drawing needs no copy of the picture.
  static size_t PeakBlendScratchBytes();
  static void ResetPeakBlendScratchBytes();

 private:
  class TBitmapCanvas;
  void Recreate(int width, int height, TPixelFormat format, bool keepPixels);
  void DrawBlended(TCanvas& canvas, const TRect& rect) const;
  bool HasPartialAlpha() const;
  void WriteDib(uint8_t* out) const;
  size_t DibSize() const;

  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pf32bit;
  TGdiObject<HBITMAP> FHandle;
  uint8_t* FBits = nullptr;
  mutable TGdiObject<HPALETTE> FPalette;
  TColor FTransparentColor = clNone;
  TAlphaFormat FAlphaFormat = afIgnored;
  TBitmapCanvas& CanvasObject() const;
  mutable std::unique_ptr<TBitmapCanvas> FCanvas;
};
