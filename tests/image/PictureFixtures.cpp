/*
 * Builds picture files in memory for tests by running real encoders: libpng through TPngImage,
 * GDI+ for a chosen MIME type, TBitmap for BMP, GDI for EMF and placeable WMF, and giflib for GIF.
 * Pixel callbacks supply the colours. Each encoder writes through a memory stream or an output
 * callback and returns the finished bytes. Helpers then turn bytes back into a stream at position
 * 0, read pixels from bitmaps and canvases, and compare colours within a tolerance. EncodeGdiPlus
 * holds a TGdiPlus object for the span of its GDI+ calls.
 */
#include "tests/image/PictureFixtures.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/PngImage.h"

namespace fixtures {

// ---------------------------------------------------------------------------
// PNG, GDI+ and BMP

TBytes EncodePng(int width, int height, const TPixelFunction& pixel, const std::function<uint8_t(int, int)>& alpha) {
  // The PNG is 8-bit RGB with a separate alpha plane. Colour rows are stored blue, green, red, so
  // each pixel's three bytes are written in that order, while alpha goes one byte a pixel into its
  // own row.
  TPngImage png;
  png.CreateBlank(pctRGBAlpha, 8, width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = png.Scanline(y);
    uint8_t* alphaRow = png.AlphaScanline(y);
    for (int x = 0; x < width; ++x) {
      const TRgb c = pixel(x, y);
      row[3 * x] = c.B;
      row[3 * x + 1] = c.G;
      row[3 * x + 2] = c.R;
      alphaRow[x] = alpha(x, y);
    }
  }
  // The encoded file is taken from the memory stream only after SaveToStream has written all of
  // it.
  TMemoryStream stream;
  png.SaveToStream(stream);
  return stream.Bytes();
}

namespace {

// Writes the callback's colours into a 24-bit bitmap, three bytes a pixel in blue, green, red
// order; these offsets hold only for 24-bit bitmaps.
void Fill(TBitmap& bitmap, const TPixelFunction& pixel) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRgb c = pixel(x, y);
      row[3 * x] = c.B;
      row[3 * x + 1] = c.G;
      row[3 * x + 2] = c.R;
    }
  }
}

// GDI+ reports both the encoder count and the byte size of the whole block. The buffer is sized by
// bytes, not by count times the struct size, because the codec records point at strings stored in
// the same buffer. The first encoder whose MIME type matches exactly is taken; if none matches,
// this throws.
CLSID EncoderOf(const wchar_t* mimeType) {
  UINT count = 0, size = 0;
  Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size);
  std::vector<uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::DllExports::GdipGetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (std::wcscmp(codecs[i].MimeType, mimeType) == 0) return codecs[i].Clsid;
  throw std::runtime_error("no GDI+ encoder for the fixture");
}

}  // namespace

TBytes EncodeGdiPlus(int width, int height, const TPixelFunction& pixel, const wchar_t* mimeType) {
  // Kept alive until return so that it spans every GDI+ call made here.
  TGdiPlus gdiplus;
  TBitmap bitmap(width, height, pf24bit);
  Fill(bitmap, pixel);
  Gdiplus::GpBitmap* image = nullptr;
  // GDI+ builds its own bitmap from the GDI handle, so the TBitmap's pixels must already be
  // filled.
  Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap.Handle(), nullptr, &image);
  IStream* stream = nullptr;
  // With TRUE the stream owns its memory block and frees it on Release, so the bytes are copied
  // out before the stream is released.
  CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  const CLSID encoder = EncoderOf(mimeType);
  const bool ok = Gdiplus::DllExports::GdipSaveImageToStream(image, stream, &encoder, nullptr) == Gdiplus::Ok;
  Gdiplus::DllExports::GdipDisposeImage(image);
  TBytes bytes;
  if (ok) {
    STATSTG stat{};
    // The stream's size is the number of bytes written; the memory block behind it may be larger,
    // so the copy uses this count.
    stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    const auto* data = static_cast<const uint8_t*>(GlobalLock(memory));
    bytes.assign(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
  }
  // Released on both paths before the failure is raised.
  stream->Release();
  if (!ok) throw std::runtime_error("GDI+ could not encode the fixture");
  return bytes;
}

// Same 24-bit bitmap as the GDI+ path, saved in the bitmap class's own format.
TBytes EncodeBmp(int width, int height, const TPixelFunction& pixel) {
  TBitmap bitmap(width, height, pf24bit);
  Fill(bitmap, pixel);
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

// ---------------------------------------------------------------------------
// Metafiles

namespace {

// Paints with a null pen, so only the brush fills, and GDI then fills one unit short of each
// rectangle's right and bottom edges. The +1 on those edges makes the halves meet and reach the
// border: for width 10, red covers 0–4 and blue 5–9. The old pen and brush are selected back
// before the brushes are deleted, because a brush still selected into a DC must not be deleted.
void FillHalves(HDC dc, int width, int height) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  Rectangle(dc, 0, 0, width / 2 + 1, height + 1);
  SelectObject(dc, blue);
  Rectangle(dc, width / 2, 0, width + 1, height + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(red);
  DeleteObject(blue);
}

}  // namespace

TBytes MakeEmf(int width, int height) {
  HDC screen = GetDC(nullptr);
  const int mmX = GetDeviceCaps(screen, HORZSIZE), pxX = GetDeviceCaps(screen, HORZRES);
  const int mmY = GetDeviceCaps(screen, VERTSIZE), pxY = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  // The frame is in hundredths of a millimetre, scaled from the screen's size in millimetres and
  // in pixels. For a screen 1920 pixels across 508 mm, a width of 100 gives MulDiv(100, 50800,
  // 1920) = 2646.
  RECT frame{0, 0, MulDiv(width, mmX * 100, pxX), MulDiv(height, mmY * 100, pxY)};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  FillHalves(dc, width, height);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  // The first call, with no buffer, returns the size needed; the second fills a buffer of that
  // size.
  TBytes bytes(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(emf);
  return bytes;
}

TBytes MakePlaceableWmf(int unitsWide, int unitsHigh, int unitsPerInch) {
  HDC dc = CreateMetaFileW(nullptr);
  // The window origin and extent are recorded into the metafile, so a player maps the unitsWide x
  // unitsHigh box onto its output.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, unitsWide, unitsHigh, nullptr);
  FillHalves(dc, unitsWide, unitsHigh);
  HMETAFILE wmf = CloseMetaFile(dc);
  TBytes records(GetMetaFileBitsEx(wmf, 0, nullptr));
  GetMetaFileBitsEx(wmf, static_cast<UINT>(records.size()), records.data());
  DeleteMetaFile(wmf);

  // The 22-byte header goes in front of the records. Bytes the code does not set stay zero from
  // the vector's construction.
  TBytes bytes(22 + records.size());
  std::copy(records.begin(), records.end(), bytes.begin() + 22);
  // Stores the low 16 bits of v little-endian at the given offset.
  auto put16 = [&bytes](size_t at, int v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0, 0xCDD7);
  put16(2, 0x9AC6);
  // Offsets 10, 12 and 14 take the box's right edge, its bottom edge and the units per inch; the
  // left and top at 6 and 8 stay zero.
  put16(10, unitsWide);
  put16(12, unitsHigh);
  put16(14, unitsPerInch);
  int checksum = 0;
  // The checksum is the XOR of the ten little-endian 16-bit words before it, so it has to be
  // computed after every other header field is in place.
  for (size_t at = 0; at < 20; at += 2) checksum ^= bytes[at] | (bytes[at + 1] << 8);
  put16(20, checksum);
  return bytes;
}

// ---------------------------------------------------------------------------
// GIF

namespace {

// giflib's output callback. EncodeGif passes its byte vector as the user data, and every block is
// appended to it; returning count tells giflib the whole write succeeded.
int WriteGif(GifFileType* gif, const GifByteType* data, int count) {
  auto* bytes = static_cast<TBytes*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + count);
  return count;
}

// Frees giflib colour maps with giflib's own function when a TMap goes out of scope.
struct TMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using TMap = std::unique_ptr<ColorMapObject, TMapDeleter>;

// An empty palette gives a null map: the screen then has no global map, or the frame falls back to
// the global one. Otherwise the size rounds up to a power of two of at least 2, so 1 colour gives
// 2, 3 give 4 and 5 give 8. The padding entries are zero, which is black.
TMap MakeMap(const std::vector<TRgb>& palette) {
  if (palette.empty()) return nullptr;
  int count = 2;
  while (count < static_cast<int>(palette.size())) count *= 2;
  std::vector<GifColorType> colors(count);
  for (size_t i = 0; i < palette.size(); ++i) colors[i] = GifColorType{palette[i].R, palette[i].G, palette[i].B};
  return TMap(GifMakeMapObject(count, colors.data()));
}

}  // namespace

TBytes EncodeGif(int width, int height, const std::vector<TRgb>& globalPalette,
                 const std::vector<TGifFrameFixture>& frames) {
  TBytes bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteGif, &error);
  // GIF89 is needed for the graphics control extensions written below.
  EGifSetGifVersion(gif, true);
  TMap global = MakeMap(globalPalette);
  EGifPutScreenDesc(gif, width, height, 8, 0, global.get());
  for (const TGifFrameFixture& frame : frames) {
    if (frame.ControlExtension) {
      // The fields are the disposal, no user input, the delay in hundredths of a second, and the
      // transparent index, where -1 means none.
      GraphicsControlBlock control{frame.Disposal, false, frame.Delay, frame.TransparentIndex};
      GifByteType extension[4];
      EGifGCBToExtension(&control, extension);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    }
    // The map must outlive EGifPutImageDesc; the unique_ptr frees it at the end of each frame.
    TMap local = MakeMap(frame.LocalPalette);
    EGifPutImageDesc(gif, frame.Left, frame.Top, frame.Width, frame.Height, frame.Interlaced, local.get());
    std::vector<int> order;
    // giflib writes lines in the order it is given them, so an interlaced frame's rows are fed in
    // the four GIF passes: every 8th from 0, every 8th from 4, every 4th from 2, then every 2nd
    // from 1. A height of 5 gives rows 0, 4, 2, 1, 3.
    if (frame.Interlaced) {
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < frame.Height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < frame.Height; ++y) order.push_back(y);
    }
    for (int y : order) {
      // Indices must hold Width x Height entries top-down, with row y starting at y * Width.
      std::vector<GifPixelType> row(frame.Indices.begin() + static_cast<size_t>(y) * frame.Width,
                                    frame.Indices.begin() + static_cast<size_t>(y + 1) * frame.Width);
      EGifPutLine(gif, row.data(), frame.Width);
    }
  }
  // Closing writes the trailer and frees the giflib state; the bytes are complete only after this
  // call.
  EGifCloseFile(gif, &error);
  return bytes;
}

TGifFrameFixture SolidFrame(int left, int top, int width, int height, uint8_t index, int delay, int disposal,
                         int transparentIndex) {
  TGifFrameFixture frame;
  frame.Left = left;
  frame.Top = top;
  frame.Width = width;
  frame.Height = height;
  // Every pixel takes the one index. The count is multiplied in size_t.
  frame.Indices.assign(static_cast<size_t>(width) * height, index);
  frame.Delay = delay;
  frame.Disposal = disposal;
  frame.TransparentIndex = transparentIndex;
  return frame;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TMemoryStream> StreamOf(const TBytes& bytes) {
  // The position is reset to 0 after loading, so a reader starts at the first byte.
  auto stream = std::make_unique<TMemoryStream>();
  stream->LoadFromBytes(bytes.data(), bytes.size());
  stream->SetPosition(0);
  return stream;
}

TRgb PixelOf(const TBitmap& bitmap, int x, int y) {
  // Pixels take 4 bytes in 32-bit bitmaps and 3 otherwise, stored blue, green, red; any alpha byte
  // is ignored.
  const int step = bitmap.PixelFormat() == pf32bit ? 4 : 3;
  const uint8_t* p = bitmap.ScanLine(y) + static_cast<size_t>(x) * step;
  return TRgb{p[2], p[1], p[0]};
}

TRgb ToRgb(TColor color) { return TRgb{GetRValue(color), GetGValue(color), GetBValue(color)}; }

TRgb CanvasPixel(TCanvas& canvas, int x, int y) {
  // The lock is held while reading. GdiFlush makes GDI finish its queued drawing, so the pixel
  // read reflects that drawing.
  TCanvasLock lock(canvas);
  GdiFlush();
  return ToRgb(canvas.Pixel(x, y));
}

// The bound is inclusive per channel: 100 against 103 passes with tolerance 3 but not with 2.
bool Near(const TRgb& a, const TRgb& b, int tolerance) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

TBytes QuadrantGif(int width, int height) {
  TGifFrameFixture frame;
  frame.Width = width;
  frame.Height = height;
  // Each quadrant colour maps to its palette index, and any other colour goes to 3, white.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TRgb c = Quadrants(x, y, width, height);
      frame.Indices.push_back(c == kRed ? 0 : c == kGreen ? 1 : c == kBlue ? 2 : 3);
    }
  // Four entries need no padding. The frame keeps its default control extension, with no
  // transparent index.
  return EncodeGif(width, height, {kRed, kGreen, kBlue, kWhite}, {frame});
}

}  // namespace fixtures
