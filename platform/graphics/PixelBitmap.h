#pragma once
// A picture kept as plain pixel memory (24 or 32 bits a pixel) and drawn straight from
// it: unlike TBitmap it holds no GDI object, so a list can keep tens of thousands. A GDI
// bitmap exists only while something draws into it (Paint).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DibPixels.h"
#include "platform/graphics/Graphics.h"

class TPixelBitmap : public TGraphic {
 public:
  TPixelBitmap() = default;

  // From another pixel bitmap or a TBitmap of 24 or 32 bits: a copy of its pixels.
  void Assign(const TGraphic& source) override;
  // Unscaled or stretched with the canvas's CopyMode, like an opaque TBitmap.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return FPixels.Empty(); }
  int Width() const override { return FPixels.Width(); }
  int Height() const override { return FPixels.Height(); }
  void SetWidth(int value) override { SetSize(value, Height()); }
  void SetHeight(int value) override { SetSize(Width(), value); }
  // Keeps the pixels of the common area; new pixels are black (zero).
  void SetSize(int width, int height);

  // pf24bit or pf32bit (pf1bit raises EInvalidGraphicOperation).
  TPixelFormat PixelFormat() const { return FPixels.BitCount() == 24 ? pf24bit : pf32bit; }
  void SetPixelFormat(TPixelFormat value);
  int BitsPerPixel() const { return FPixels.BitCount(); }
  uint8_t* ScanLine(int y) { return FPixels.ScanLine(y); }
  const uint8_t* ScanLine(int y) const { return FPixels.ScanLine(y); }
  int RowBytes() const { return FPixels.RowBytes(); }
  // The pixel's colour as a COLORREF.
  COLORREF Pixel(int x, int y) const;

  // Draws into the pixels through a canvas: a GDI bitmap holding them is made for the
  // call, locked while it runs, and let go after.
  void Paint(const std::function<void(TCanvas&)>& draw);

  // BMP file form, the same bytes a TBitmap of the pixels writes.
  void LoadFromStream(TStream& stream) override;
  void LoadFromBmpFile(std::span<const uint8_t> file);
  void SaveToStream(TStream& stream) const override;
  size_t BmpFileSize() const { return FPixels.BmpFileSize(); }
  void WriteBmpFile(uint8_t* out) const { FPixels.WriteBmpFile(out); }

 private:
  TDibPixels FPixels;
};
