/*
 * Holds a 24- or 32-bit picture in a TDibPixels buffer and gives it the TGraphic interface:
 * assignment, sizing, pixel reads, drawing and BMP streaming. Draw hands the buffer straight to
 * StretchDIBits. Paint copies the buffer into a temporary TBitmap, lets a callback draw there, and
 * copies the result back. Methods that alter the pixels end with Changed.
 */
#include "platform/graphics/PixelBitmap.h"

#include <cstring>
#include <vector>

#include "platform/base/Stream.h"

namespace {

int BitsOf(TPixelFormat format) {
  // Only pf1bit is refused; any other format except pf24bit maps to 32 bits.
  if (format == pf1bit) throw EInvalidGraphicOperation(u"A pixel bitmap has 24 or 32 bits");
  return format == pf24bit ? 24 : 32;
}

}  // namespace

void TPixelBitmap::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* pixels = dynamic_cast<const TPixelBitmap*>(&source)) {
    FPixels = pixels->FPixels;
  } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source); bitmap && bitmap->PixelFormat() != pf1bit) {
    TDibPixels copy;
    copy.SetBitCount(BitsOf(bitmap->PixelFormat()));
    copy.SetSize(bitmap->Width(), bitmap->Height());
    const size_t rowBytes = static_cast<size_t>(copy.RowBytes());
    for (int y = 0; y < copy.Height(); ++y) std::memcpy(copy.ScanLine(y), bitmap->ScanLine(y), rowBytes);
    FPixels = std::move(copy);
  } else {
    // Any other source is left to the base class; this path returns before Changed.
    TGraphic::Assign(source);
    return;
  }
  Changed();
}

void TPixelBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  // A negative height tells GDI the rows are stored top-down, with ScanLine(0) as the top row.
  const TDibInfo info = MakeDibInfo(Width(), -Height(), FPixels.BitCount());  // top-down
  StretchDIBits(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), 0, 0, Width(), Height(),
                FPixels.Bits(), info.Info(), DIB_RGB_COLORS, canvas.CopyMode());
}

void TPixelBitmap::SetSize(int width, int height) {
  if (width == Width() && height == Height()) return;
  FPixels.SetSize(width, height);
  Changed();
}

void TPixelBitmap::SetPixelFormat(TPixelFormat value) {
  const int bits = BitsOf(value);
  if (bits == FPixels.BitCount()) return;
  FPixels.SetBitCount(bits);
  Changed();
}

COLORREF TPixelBitmap::Pixel(int x, int y) const {
  if (x < 0 || x >= Width()) throw EInvalidGraphicOperation(u"Pixel index out of range");
  // Only x is range-checked here. The offset is x times bytes per pixel: at 32 bits, x = 5 starts
  // at byte 20.
  const uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * (FPixels.BitCount() / 8);
  // The bytes are in blue, green, red order, so they are reversed for RGB.
  return RGB(p[2], p[1], p[0]);
}

void TPixelBitmap::Paint(const std::function<void(TCanvas&)>& draw) {
  if (Empty()) return;
  TBitmap bitmap(Width(), Height(), PixelFormat());
  const size_t rowBytes = static_cast<size_t>(RowBytes());
  std::memcpy(bitmap.ScanLine(0), FPixels.Bits(), rowBytes * Height());
  {
    TCanvas& canvas = bitmap.Canvas();
    TCanvasLock lock(canvas);
    draw(canvas);
  }
  // GDI may batch drawing calls; flushing makes them reach the bitmap's memory before it is copied
  // back.
  GdiFlush();
  std::memcpy(FPixels.Bits(), bitmap.ScanLine(0), rowBytes * Height());
  Changed();
}

void TPixelBitmap::LoadFromStream(TStream& stream) {
  const int64_t count = stream.Size() - stream.Position();
  // Takes all bytes from the current position to the end. An empty remainder is refused, and the
  // upper bound fits ReadBuffer's int32 count.
  if (count <= 0 || count > INT32_MAX) throw EInvalidGraphic(kSInvalidImage);
  std::vector<uint8_t> file(static_cast<size_t>(count));
  stream.ReadBuffer(file.data(), static_cast<int32_t>(count));
  LoadFromBmpFile(file);
}

void TPixelBitmap::LoadFromBmpFile(std::span<const uint8_t> file) {
  FPixels.LoadFromBmpFile(file);
  Changed();
}

void TPixelBitmap::SaveToStream(TStream& stream) const {
  if (Empty()) return;
  std::vector<uint8_t> data(BmpFileSize());
  WriteBmpFile(data.data());
  stream.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
}
