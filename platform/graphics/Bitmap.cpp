#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/base/ClipboardBound.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/BmpDecoder.h"

namespace {

// Bytes of pixels drawn at once (see Draw).
constexpr int kDrawBandBytes = 256 * 1024;

std::atomic<size_t> PeakBlendScratch{0};

void NoteBlendScratch(size_t ABytes) {
  size_t peak = PeakBlendScratch.load();
  while (ABytes > peak && !PeakBlendScratch.compare_exchange_weak(peak, ABytes)) {
  }
}

int Bpp(TPixelFormat format) { return format == pf1bit ? 1 : format == pf24bit ? 24 : 32; }

int Stride(int width, int bpp) { return static_cast<int>((static_cast<int64_t>(width) * bpp + 31) / 32 * 4); }

TDibInfo MakeInfo(int width, int height, TPixelFormat format) { return MakeDibInfo(width, height, Bpp(format)); }

EInvalidGraphic BadBitmap() { return EInvalidGraphic(kSInvalidImage); }

uint32_t ReadLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

TDibInfo MakeDibInfo(int width, int height, int bitCount) {
  TDibInfo info;
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = width;
  info.Header.biHeight = height;
  info.Header.biPlanes = 1;
  info.Header.biBitCount = static_cast<WORD>(bitCount);
  info.Header.biCompression = BI_RGB;
  if (bitCount == 1) {
    info.Header.biClrUsed = 2;
    info.Colors[1] = RGBQUAD{255, 255, 255, 0};
  }
  return info;
}

// The canvas keeps a memory DC with the bitmap selected, made when first asked for.
class TBitmap::TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}
  ~TBitmapCanvas() override { Detach(); }

  void Detach() {
    if (!FDC) return;
    SetHandle(nullptr);
    if (FOldBitmap) SelectObject(FDC.get(), FOldBitmap);
    FOldBitmap = nullptr;
    FDC.reset();
  }

 protected:
  void CreateHandle() override {
    FDC.reset(CreateCompatibleDC(nullptr));
    if (!FDC) throw EOutOfResources(u"Cannot create a device context: " + SysErrorMessage(GetLastError()));
    if (FOwner.FHandle) FOldBitmap = SelectObject(FDC.get(), FOwner.FHandle.get());
    SetHandle(FDC.get());
  }

 private:
  TBitmap& FOwner;
  TMemoryDC FDC;
  HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap() {
  Recreate(width, height, format, false);
}

TBitmap::~TBitmap() = default;

void TBitmap::Recreate(int width, int height, TPixelFormat format, bool keepPixels) {
  if (width < 0 || height < 0) throw EInvalidGraphicOperation(u"Invalid bitmap size");
  if (static_cast<int64_t>(width) * height > kMaxPixels) throw EOutOfResources(kSImageTooLarge);
  if (FCanvas) FCanvas->Detach();

  TGdiObject<HBITMAP> handle;
  void* bits = nullptr;
  if (width > 0 && height > 0) {
    TDibInfo info = MakeInfo(width, -height, format);
    handle.reset(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!handle) throw EOutOfResources(u"Cannot create bitmap: " + SysErrorMessage(GetLastError()));
    if (keepPixels && FHandle) {
      TMemoryDC src(CreateCompatibleDC(nullptr)), dst(CreateCompatibleDC(nullptr));
      HGDIOBJ oldSrc = SelectObject(src.get(), FHandle.get());
      HGDIOBJ oldDst = SelectObject(dst.get(), handle.get());
      BitBlt(dst.get(), 0, 0, std::min(width, FWidth), std::min(height, FHeight), src.get(), 0, 0, SRCCOPY);
      SelectObject(src.get(), oldSrc);
      SelectObject(dst.get(), oldDst);
    }
  }
  if (!keepPixels || format != pf32bit) FAlphaFormat = afIgnored;
  FHandle = std::move(handle);
  FBits = static_cast<uint8_t*>(bits);
  FWidth = FHandle ? width : 0;
  FHeight = FHandle ? height : 0;
  FPixelFormat = format;
  FPalette.reset();
}

void TBitmap::SetSize(int width, int height) {
  if (width == FWidth && height == FHeight) return;
  Recreate(width, height, FPixelFormat, true);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == FPixelFormat) return;
  Recreate(FWidth, FHeight, value, true);
  Changed();
}

int TBitmap::BitsPerPixel() const { return Bpp(FPixelFormat); }

int TBitmap::RowBytes() const { return Stride(FWidth, Bpp(FPixelFormat)); }

uint8_t* TBitmap::ScanLine(int y) {
  return const_cast<uint8_t*>(static_cast<const TBitmap*>(this)->ScanLine(y));
}

const uint8_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= FHeight) throw EInvalidGraphicOperation(u"Scan line index out of range");
  GdiFlush();  // GDI may still be drawing into the section
  return FBits + static_cast<size_t>(y) * RowBytes();
}

TCanvas& TBitmap::Canvas() { return CanvasObject(); }

// Made when first needed: most bitmaps of a file list never draw or are drawn, and a
// canvas with its font, brush and pen is several allocations.
TBitmap::TBitmapCanvas& TBitmap::CanvasObject() const {
  if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(const_cast<TBitmap&>(*this));
  return *FCanvas;
}

HPALETTE TBitmap::Palette() const {
  if (FPixelFormat != pf1bit) return nullptr;
  if (!FPalette) {
    struct {
      WORD Version, Count;
      PALETTEENTRY Entries[2];
    } pal{0x300, 2, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    FPalette.reset(CreatePalette(reinterpret_cast<LOGPALETTE*>(&pal)));
  }
  return FPalette.get();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value) {
  if (value == FAlphaFormat) return;
  FAlphaFormat = value;
  Changed();
}

void TBitmap::SetTransparentColor(TColor value) {
  if (value == FTransparentColor) return;
  FTransparentColor = value;
  Changed();
}

void TBitmap::Assign(const TGraphic& source) {
  if (&source == this) return;
  const auto* bitmap = dynamic_cast<const TBitmap*>(&source);
  if (!bitmap) {
    TGraphic::Assign(source);
    return;
  }
  Recreate(bitmap->FWidth, bitmap->FHeight, bitmap->FPixelFormat, false);
  if (FBits) {
    GdiFlush();
    std::memcpy(FBits, bitmap->FBits, static_cast<size_t>(RowBytes()) * FHeight);
  }
  FTransparentColor = bitmap->FTransparentColor;
  FAlphaFormat = bitmap->FAlphaFormat;
  TGraphic::SetTransparent(bitmap->Transparent());
  Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  if (Transparent() && FTransparentColor != clNone) {
    TransparentBlt(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), CanvasObject().Handle(), 0, 0, FWidth,
                   FHeight, static_cast<UINT>(ColorToRGB(FTransparentColor)));
  } else if (FAlphaFormat == afDefined && FPixelFormat == pf32bit) {
    DrawBlended(canvas, rect);
  } else if (rect.Width() == FWidth && rect.Height() == FHeight && FPixelFormat == pf24bit) {
    // Unscaled, in bands of rows: a screen of another format converts each band on its
    // own, so that memory stays small however large the bitmap is.
    const int band = std::max(1, kDrawBandBytes / std::max(1, RowBytes()));
    for (int y = 0; y < FHeight; y += band) {
      const int rows = std::min(band, FHeight - y);
      canvas.CopyRect(Rect(rect.Left, rect.Top + y, rect.Right, rect.Top + y + rows), CanvasObject(),
                      Rect(0, y, FWidth, y + rows));
    }
  } else {
    canvas.CopyRect(rect, CanvasObject(), Rect(0, 0, FWidth, FHeight));
  }
}

namespace {

// What a band's alphas are: all 255, all 0, only those two, or some in between.
enum class TBandAlpha { Opaque, Clear, OpaqueOrClear, Translucent };

uint32_t PremultipliedPixel(uint32_t APixel) {
  const uint32_t a = APixel >> 24;
  uint32_t result = a << 24;
  for (int shift = 0; shift < 24; shift += 8) result |= (((APixel >> shift & 0xFF) * a + 127) / 255) << shift;
  return result;
}

// Premultiplies ACount pixels (a constant for the full runs below, so that the loops
// over alpha vectorise) and notes their alphas into AAll (and) and AAny (or). Pixels of
// alpha 255 stay as they are and those of alpha 0 become 0: only the others need the
// arithmetic.
template <class TCount>
void PremultiplyRun(uint32_t* APixels, TCount ACount, uint32_t& AAll, uint32_t& AAny, uint32_t& APartial) {
  uint32_t all = 0xFF, any = 0, partial = 0;
  for (int i = 0; i < ACount; ++i) {
    const uint32_t a = APixels[i] >> 24;
    all &= a;
    any |= a;
    partial |= a - 1 < 254;
  }
  AAll &= all;
  AAny |= any;
  APartial |= partial;
  if (all == 0xFF) return;
  if (!partial) {
    for (int i = 0; i < ACount; ++i) APixels[i] &= 0u - (APixels[i] >> 24 != 0);
    return;
  }
  for (int i = 0; i < ACount; ++i)
    if (APixels[i] >> 24 != 0xFF) APixels[i] = PremultipliedPixel(APixels[i]);
}

// Premultiplies straight BGRA pixels in place, a short run at a time, and tells what
// their alphas are. Most pixels of a picture are opaque or not there (a GIF's all are):
// a run of them needs only its tests.
TBandAlpha Premultiply(uint32_t* APixels, int64_t ACount) {
  constexpr int kRun = 16;
  uint32_t all = 0xFF, any = 0, partial = 0;
  int64_t i = 0;
  for (; i + kRun <= ACount; i += kRun)
    PremultiplyRun(APixels + i, std::integral_constant<int, kRun>{}, all, any, partial);
  PremultiplyRun(APixels + i, static_cast<int>(ACount - i), all, any, partial);
  if (all == 0xFF) return TBandAlpha::Opaque;
  if (any == 0) return TBandAlpha::Clear;
  return partial ? TBandAlpha::Translucent : TBandAlpha::OpaqueOrClear;
}

// A 32-bit top-down section of a band's size, selected into a memory DC of its own.
class TBandSection {
 public:
  TBandSection(int AColumns, int ARows) {
    TDibInfo info = MakeInfo(AColumns, -ARows, pf32bit);
    void* bits = nullptr;
    FBitmap.reset(CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0));
    FDC.reset(CreateCompatibleDC(nullptr));
    if (!FBitmap || !FDC) throw EOutOfResources(u"Cannot create bitmap: " + SysErrorMessage(GetLastError()));
    FOld = SelectObject(FDC.get(), FBitmap.get());
    FBits = static_cast<uint32_t*>(bits);
  }
  ~TBandSection() { SelectObject(FDC.get(), FOld); }
  TBandSection(const TBandSection&) = delete;
  TBandSection& operator=(const TBandSection&) = delete;

  HDC DC() const { return FDC.get(); }
  uint32_t* Bits() const { return FBits; }

 private:
  TGdiObject<HBITMAP> FBitmap;
  TMemoryDC FDC;
  HGDIOBJ FOld = nullptr;
  uint32_t* FBits = nullptr;
};

// Whether what a DC shows can be read back exactly: a memory DC's bitmap of 24 or 32 bits,
// its logical units its pixels.
bool ReadableDC(HDC ADC) {
  if (GetObjectType(ADC) != OBJ_MEMDC || GetMapMode(ADC) != MM_TEXT || GetGraphicsMode(ADC) != GM_COMPATIBLE)
    return false;
  BITMAP bitmap{};
  const HGDIOBJ selected = GetCurrentObject(ADC, OBJ_BITMAP);
  return selected && GetObjectW(selected, sizeof(bitmap), &bitmap) == sizeof(bitmap) && bitmap.bmBitsPixel >= 24;
}

// AlphaBlend wants premultiplied pixels; ours keep straight alpha. They are premultiplied
// a band of destination rows at a time into a scratch section, so memory stays small
// whatever the sizes, and only the part of the rectangle the canvas's clip shows is
// drawn: an enlargement may be far larger. fill(y, rows, firstColumn, columns, dc, bits)
// puts the straight pixels of those destination rows and columns (relative to the
// rectangle's corner) into the scratch section, rows top-down and columns * 4 bytes
// apart; dc has it selected.
template <class F>
void BlendInBands(TCanvas& canvas, const TRect& rect, F&& fill) {
  const int width = rect.Width(), height = rect.Height();
  // An empty or turned rectangle shows nothing.
  int64_t left = 0, right = width, top = 0, bottom = height;
  RECT clip{};
  const int region = GetClipBox(canvas.Handle(), &clip);
  if (region == NULLREGION) return;
  if (region != ERROR) {
    left = std::max<int64_t>(left, int64_t{clip.left} - rect.Left);
    right = std::min<int64_t>(right, int64_t{clip.right} - rect.Left);
    top = std::max<int64_t>(top, int64_t{clip.top} - rect.Top);
    bottom = std::min<int64_t>(bottom, int64_t{clip.bottom} - rect.Top);
  }
  if (left >= right || top >= bottom) return;
  const int firstColumn = static_cast<int>(left), columns = static_cast<int>(right - left);
  const int first = static_cast<int>(top), last = static_cast<int>(bottom);
  const int64_t rowBytes = int64_t{columns} * 4;
  const int band = static_cast<int>(std::clamp<int64_t>(kDrawBandBytes / rowBytes, 1, last - first));
  const HDC target = canvas.Handle();
  const size_t bandBytes = static_cast<size_t>(rowBytes) * band;
  TBandSection scratch(columns, band);
  NoteBlendScratch(bandBytes);
  // What the destination shows under a band, read back to put the band's opaque pixels
  // into; made when first needed.
  std::optional<TBandSection> under;
  const bool readable = ReadableDC(target);
  SetStretchBltMode(scratch.DC(), COLORONCOLOR);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiFlush();
  for (int y = first; y < last; y += band) {
    const int rows = std::min(band, last - y);
    const int64_t count = int64_t{rows} * columns;
    const int x0 = rect.Left + firstColumn, y0 = rect.Top + y;
    fill(y, rows, firstColumn, columns, scratch.DC(), reinterpret_cast<uint8_t*>(scratch.Bits()));
    TBandAlpha alpha = Premultiply(scratch.Bits(), count);
    if (alpha == TBandAlpha::OpaqueOrClear && !readable) alpha = TBandAlpha::Translucent;
    switch (alpha) {
      case TBandAlpha::Clear:
        break;
      case TBandAlpha::Opaque:
        // What the blend would give, without its arithmetic.
        BitBlt(target, x0, y0, columns, rows, scratch.DC(), 0, 0, SRCCOPY);
        break;
      case TBandAlpha::OpaqueOrClear: {
        // Each pixel is the picture's or the destination's: chosen here, far faster than
        // the blend's arithmetic. Outside the clip nothing is written back.
        if (!under) {
          under.emplace(columns, band);
          NoteBlendScratch(2 * bandBytes);
        }
        BitBlt(under->DC(), 0, 0, columns, rows, target, x0, y0, SRCCOPY);
        GdiFlush();
        const uint32_t* picture = scratch.Bits();
        uint32_t* shown = under->Bits();
        for (int64_t i = 0; i < count; ++i) shown[i] = picture[i] >> 24 ? picture[i] : shown[i];
        BitBlt(target, x0, y0, columns, rows, under->DC(), 0, 0, SRCCOPY);
        break;
      }
      case TBandAlpha::Translucent:
        AlphaBlend(target, x0, y0, columns, rows, scratch.DC(), 0, 0, columns, rows, blend);
        break;
    }
    GdiFlush();
  }
}

}  // namespace

// Scaled, each band is first stretched from the whole picture, clipped to the band, by
// nearest pixels as AlphaBlend stretches: taking a pixel and premultiplying it commute,
// so the band shows what one blend of the whole premultiplied picture would.
void TBitmap::DrawBlended(TCanvas& canvas, const TRect& rect) const {
  if (rect.Width() == FWidth && rect.Height() == FHeight) {
    DrawAlphaRows(canvas, rect, [this](int y, int left, int count, uint8_t* out) {
      std::memcpy(out, FBits + static_cast<size_t>(y) * RowBytes() + static_cast<size_t>(left) * 4,
                  static_cast<size_t>(count) * 4);
    });
    return;
  }
  BlendInBands(canvas, rect, [&](int y, int, int firstColumn, int, HDC dc, uint8_t*) {
    // Destination pixel (firstColumn, y) of the whole stretch lands on the scratch's first.
    StretchBlt(dc, -firstColumn, -y, rect.Width(), rect.Height(), CanvasObject().Handle(), 0, 0, FWidth, FHeight,
               SRCCOPY);
    GdiFlush();
  });
}

void DrawAlphaRows(TCanvas& canvas, const TRect& rect, const TAlphaRowSource& rows) {
  BlendInBands(canvas, rect, [&rows](int y, int count, int firstColumn, int columns, HDC, uint8_t* bits) {
    for (int r = 0; r < count; ++r) rows(y + r, firstColumn, columns, bits + static_cast<size_t>(r) * columns * 4);
  });
}

size_t TBitmap::PeakBlendScratchBytes() { return PeakBlendScratch.load(); }

void TBitmap::ResetPeakBlendScratchBytes() { PeakBlendScratch.store(0); }

bool TBitmap::HasPartialAlpha() const {
  if (FPixelFormat != pf32bit) return false;
  bool anyBelowOpaque = false, anyAboveZero = false;
  GdiFlush();
  for (int y = 0; y < FHeight && !(anyBelowOpaque && anyAboveZero); ++y) {
    const uint8_t* p = FBits + static_cast<size_t>(y) * RowBytes() + 3;
    for (int x = 0; x < FWidth; ++x, p += 4) {
      anyBelowOpaque |= *p < 255;
      anyAboveZero |= *p > 0;
    }
  }
  return anyBelowOpaque && anyAboveZero;
}

// ---------------------------------------------------------------------------
// BMP form

namespace {

constexpr size_t kFileHeaderSize = 14;

}  // namespace

void TBitmap::LoadFromStream(TStream& stream) {
  const int64_t available = stream.Size() - stream.Position();
  uint8_t fileHeader[kFileHeaderSize];
  if (available < static_cast<int64_t>(sizeof(fileHeader))) throw BadBitmap();
  stream.ReadBuffer(fileHeader, sizeof(fileHeader));
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') throw BadBitmap();
  const uint32_t bitsOffset = ReadLE32(fileHeader + 10);
  if (bitsOffset > available) throw BadBitmap();

  // What the pixel data may need at most: the image size is checked again when decoded.
  const int64_t size = std::min<int64_t>(available, int64_t{bitsOffset} + kMaxPixels * 4);
  std::vector<uint8_t> file(static_cast<size_t>(size));
  std::memcpy(file.data(), fileHeader, sizeof(fileHeader));
  stream.ReadBuffer(file.data() + sizeof(fileHeader), static_cast<int32_t>(file.size() - sizeof(fileHeader)));
  LoadFromBmpFile(file);
}

void TBitmap::LoadFromBmpFile(std::span<const uint8_t> file) {
  const TBmpLayout layout = ReadBmpLayout(file);
  if (!layout.IsPlainRgb()) {
    const TBmpImage image = DecodeBmp(file);
    LoadFromPixels(image.Pixels, image.BitCount == 32 ? pf32bit : pf24bit);
  } else {
    // Rows of 24 or 32 bits are already the section's: copied as they are, without
    // the detour through decoded pixels (what every thumbnail of a file list is).
    const TPixelFormat format = layout.BitCount == 32 ? pf32bit : pf24bit;
    Recreate(layout.Width, layout.Height, format, false);
    const size_t rowBytes = static_cast<size_t>(FWidth) * (layout.BitCount / 8);
    for (int y = 0; y < FHeight; ++y)
      std::memcpy(FBits + static_cast<size_t>(y) * RowBytes(), layout.Row(file, y), rowBytes);
    Changed();
  }
  if (layout.HasAlpha && HasPartialAlpha()) SetAlphaFormat(afDefined);
}

void TBitmap::LoadFromPixels(const TPixelBuffer& pixels, TPixelFormat format) {
  if (format == pf1bit) throw EInvalidGraphicOperation(u"Pixels cannot be taken as a 1-bit bitmap");
  Recreate(pixels.Width, pixels.Height, format, false);
  for (int y = 0; y < FHeight; ++y) {
    const uint8_t* src = pixels.ScanLine(y);
    uint8_t* dst = FBits + static_cast<size_t>(y) * RowBytes();
    if (format == pf32bit) {
      std::memcpy(dst, src, static_cast<size_t>(FWidth) * 4);
    } else {
      for (int x = 0; x < FWidth; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
    }
  }
  Changed();
}

size_t TBitmap::DibSize() const { return static_cast<size_t>(DibSizeOf(FWidth, FHeight, FPixelFormat)); }

int64_t TBitmap::DibSizeOf(int width, int height, TPixelFormat format) {
  const int64_t table = format == pf1bit ? 2 * sizeof(RGBQUAD) : 0;
  return int64_t{sizeof(BITMAPINFOHEADER)} + table + int64_t{Stride(width, Bpp(format))} * height;
}

// A bottom-up DIB: header, colour table (pf1bit) and rows.
void TBitmap::WriteDib(uint8_t* out) const {
  TDibInfo info = MakeInfo(FWidth, FHeight, FPixelFormat);
  size_t table = FPixelFormat == pf1bit ? 2 * sizeof(RGBQUAD) : 0;
  info.Header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(RowBytes()) * FHeight);
  std::memcpy(out, &info, sizeof(BITMAPINFOHEADER) + table);
  out += sizeof(BITMAPINFOHEADER) + table;
  GdiFlush();  // once: GDI may still be drawing into the section
  const size_t rowBytes = static_cast<size_t>(RowBytes());
  for (int y = FHeight - 1; y >= 0; --y, out += rowBytes) std::memcpy(out, FBits + static_cast<size_t>(y) * rowBytes, rowBytes);
}

void TBitmap::SaveToStream(TStream& stream) const {
  if (Empty()) return;
  std::vector<uint8_t> data(BmpFileSize());
  WriteBmpFile(data.data());
  stream.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
}

size_t TBitmap::BmpFileSize() const { return Empty() ? 0 : kFileHeaderSize + DibSize(); }

void TBitmap::WriteBmpFile(uint8_t* out) const {
  if (Empty()) return;
  const size_t table = FPixelFormat == pf1bit ? 2 * sizeof(RGBQUAD) : 0;
  const uint32_t fileSize = static_cast<uint32_t>(BmpFileSize());
  const uint32_t offset = static_cast<uint32_t>(kFileHeaderSize + sizeof(BITMAPINFOHEADER) + table);
  std::memset(out, 0, kFileHeaderSize);
  out[0] = 'B';
  out[1] = 'M';
  std::memcpy(out + 2, &fileSize, 4);
  std::memcpy(out + 10, &offset, 4);
  WriteDib(out + kFileHeaderSize);
}

void TBitmap::SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const {
  if (Empty()) throw EInvalidGraphicOperation(u"The bitmap is empty");
  // Refused before a copy of its size is made.
  CheckClipboardBlock(static_cast<int64_t>(DibSize()));
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, DibSize());
  if (!global) throw EOutOfResources(u"Out of memory");
  auto* p = static_cast<uint8_t*>(GlobalLock(global));
  if (!p) {
    GlobalFree(global);
    throw EOutOfResources(u"Out of memory");
  }
  WriteDib(p);
  GlobalUnlock(global);
  format = CF_DIB;
  data = global;
  palette = nullptr;
}
