#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"

namespace {

// BITMAPINFO with room for the largest colour table or the three bit-field masks.
struct TDibInfo {
  BITMAPINFOHEADER Header{};
  RGBQUAD Colors[256]{};
};

int Bpp(TPixelFormat format) { return format == pf1bit ? 1 : format == pf24bit ? 24 : 32; }

int Stride(int width, int bpp) { return static_cast<int>((static_cast<int64_t>(width) * bpp + 31) / 32 * 4); }

TDibInfo MakeInfo(int width, int height, TPixelFormat format) {
  TDibInfo info;
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = width;
  info.Header.biHeight = height;
  info.Header.biPlanes = 1;
  info.Header.biBitCount = static_cast<WORD>(Bpp(format));
  info.Header.biCompression = BI_RGB;
  if (format == pf1bit) {
    info.Header.biClrUsed = 2;
    info.Colors[1] = RGBQUAD{255, 255, 255, 0};
  }
  return info;
}

EInvalidGraphic BadBitmap() { return EInvalidGraphic(kSInvalidImage); }

uint32_t ReadLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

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

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap() {
  Recreate(width, height, format, false);
}

TBitmap::~TBitmap() = default;

void TBitmap::Recreate(int width, int height, TPixelFormat format, bool keepPixels) {
  if (width < 0 || height < 0) throw EInvalidGraphicOperation(u"Invalid bitmap size");
  if (static_cast<int64_t>(width) * height > kMaxPixels) throw EOutOfResources(u"Bitmap too large");
  FCanvas->Detach();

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

TCanvas& TBitmap::Canvas() { return *FCanvas; }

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
  TGraphic::SetTransparent(bitmap->Transparent());
  Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  if (Transparent() && FTransparentColor != clNone) {
    TransparentBlt(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), FCanvas->Handle(), 0, 0, FWidth,
                   FHeight, static_cast<UINT>(ColorToRGB(FTransparentColor)));
  } else {
    canvas.CopyRect(rect, *FCanvas, Rect(0, 0, FWidth, FHeight));
  }
}

// ---------------------------------------------------------------------------
// BMP form

namespace {

constexpr size_t kFileHeaderSize = 14;

}  // namespace

void TBitmap::LoadFromStream(TStream& stream) {
  int64_t available = stream.Size() - stream.Position();
  uint8_t fileHeader[kFileHeaderSize + 4];
  if (available < static_cast<int64_t>(sizeof(fileHeader))) throw BadBitmap();
  stream.ReadBuffer(fileHeader, sizeof(fileHeader));
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') throw BadBitmap();
  uint32_t bitsOffset = ReadLE32(fileHeader + 10);
  uint32_t headerSize = ReadLE32(fileHeader + 14);
  if (headerSize < sizeof(BITMAPCOREHEADER) || headerSize > 1024) throw BadBitmap();
  if (bitsOffset < kFileHeaderSize + headerSize || bitsOffset > available) throw BadBitmap();

  // What the pixel data may need at most: the image size is checked again when parsed.
  int64_t dibSize = available - kFileHeaderSize;
  int64_t limit = bitsOffset - kFileHeaderSize + kMaxPixels * 4;
  dibSize = std::min(dibSize, limit);
  std::vector<uint8_t> dib(static_cast<size_t>(dibSize));
  std::memcpy(dib.data(), fileHeader + kFileHeaderSize, 4);
  stream.ReadBuffer(dib.data() + 4, static_cast<int32_t>(dib.size() - 4));
  LoadFromDib(dib.data(), dib.size(), bitsOffset - kFileHeaderSize);
}

// dib: a BITMAPINFOHEADER (or core / V4 / V5 header), its colour table and, from
// bitsOffset on, the pixel data; size bytes in all.
void TBitmap::LoadFromDib(const uint8_t* dib, size_t size, size_t bitsOffset) {
  if (size < sizeof(BITMAPCOREHEADER)) throw BadBitmap();
  uint32_t headerSize = ReadLE32(dib);
  if (headerSize > size) throw BadBitmap();
  TDibInfo info;
  BITMAPINFOHEADER& h = info.Header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  bool core = headerSize == sizeof(BITMAPCOREHEADER);
  if (core) {
    h.biWidth = ReadLE16(dib + 4);
    h.biHeight = ReadLE16(dib + 6);
    h.biPlanes = ReadLE16(dib + 8);
    h.biBitCount = ReadLE16(dib + 10);
    h.biCompression = BI_RGB;
  } else {
    if (headerSize < sizeof(BITMAPINFOHEADER)) throw BadBitmap();
    std::memcpy(&h, dib, sizeof(BITMAPINFOHEADER));
    h.biSize = sizeof(BITMAPINFOHEADER);
  }
  const int bpp = h.biBitCount;
  const uint32_t compression = h.biCompression;
  const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) throw BadBitmap();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) throw BadBitmap();
  if (compression != BI_RGB && compression != BI_BITFIELDS && !rle) throw BadBitmap();
  if ((compression == BI_RLE8 && bpp != 8) || (compression == BI_RLE4 && bpp != 4)) throw BadBitmap();
  if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32) throw BadBitmap();
  const bool topDown = h.biHeight < 0;
  if (topDown && rle) throw BadBitmap();
  const int width = h.biWidth;
  const int height = topDown ? -h.biHeight : h.biHeight;
  if (static_cast<int64_t>(width) * height > kMaxPixels) throw BadBitmap();

  // Colour table or masks, right after the header.
  size_t tableOffset = headerSize;
  if (compression == BI_BITFIELDS) {
    const uint8_t* masks = dib + tableOffset;
    if (headerSize >= sizeof(BITMAPV4HEADER)) {
      masks = dib + offsetof(BITMAPV4HEADER, bV4RedMask);
    } else {
      if (tableOffset + 12 > size) throw BadBitmap();
    }
    std::memcpy(info.Colors, masks, 12);
  } else if (bpp <= 8) {
    uint32_t count = h.biClrUsed ? h.biClrUsed : (1u << bpp);
    if (count > (1u << bpp)) throw BadBitmap();
    size_t entry = core ? 3 : 4;
    if (tableOffset + count * entry > size) throw BadBitmap();
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = dib + tableOffset + i * entry;
      info.Colors[i] = RGBQUAD{e[0], e[1], e[2], 0};
    }
    h.biClrUsed = count;
  } else {
    h.biClrUsed = 0;
  }

  if (bitsOffset > size) throw BadBitmap();
  const uint8_t* bits = dib + bitsOffset;
  size_t bitsSize = size - bitsOffset;
  const size_t stride = static_cast<size_t>(Stride(width, bpp));
  if (rle) {
    // Runs hold at most 255 pixels in two bytes: a file claiming far more pixels than
    // its data could hold is refused before anything that size is made.
    if (bitsSize == 0 || static_cast<int64_t>(width) * height > static_cast<int64_t>(bitsSize) * 256)
      throw BadBitmap();
    h.biSizeImage = static_cast<DWORD>(bitsSize);
  } else {
    if (bitsSize < stride * height) throw BadBitmap();
    h.biSizeImage = 0;
  }

  TPixelFormat format = bpp == 32 ? pf32bit : pf24bit;
  Recreate(width, height, format, false);
  if (compression == BI_RGB && (bpp == 24 || bpp == 32)) {
    // Rows of the same layout: copied as they are, so a 32-bit file keeps its alpha bytes.
    size_t rowBytes = static_cast<size_t>(width) * (bpp / 8);
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = bits + stride * (topDown ? y : height - 1 - y);
      std::memcpy(FBits + static_cast<size_t>(y) * RowBytes(), src, rowBytes);
    }
  } else {
    StretchDIBits(FCanvas->Handle(), 0, 0, width, height, 0, 0, width, height, bits,
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
  }
  Changed();
}

size_t TBitmap::DibSize() const {
  size_t table = FPixelFormat == pf1bit ? 2 * sizeof(RGBQUAD) : 0;
  return sizeof(BITMAPINFOHEADER) + table + static_cast<size_t>(RowBytes()) * FHeight;
}

// A bottom-up DIB: header, colour table (pf1bit) and rows.
void TBitmap::WriteDib(uint8_t* out) const {
  TDibInfo info = MakeInfo(FWidth, FHeight, FPixelFormat);
  size_t table = FPixelFormat == pf1bit ? 2 * sizeof(RGBQUAD) : 0;
  info.Header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(RowBytes()) * FHeight);
  std::memcpy(out, &info, sizeof(BITMAPINFOHEADER) + table);
  out += sizeof(BITMAPINFOHEADER) + table;
  for (int y = FHeight - 1; y >= 0; --y, out += RowBytes()) std::memcpy(out, ScanLine(y), RowBytes());
}

void TBitmap::SaveToStream(TStream& stream) const {
  if (Empty()) return;
  std::vector<uint8_t> data(kFileHeaderSize + DibSize());
  uint8_t* p = data.data();
  size_t table = FPixelFormat == pf1bit ? 2 * sizeof(RGBQUAD) : 0;
  uint32_t fileSize = static_cast<uint32_t>(data.size());
  uint32_t offset = static_cast<uint32_t>(kFileHeaderSize + sizeof(BITMAPINFOHEADER) + table);
  p[0] = 'B';
  p[1] = 'M';
  std::memcpy(p + 2, &fileSize, 4);
  std::memcpy(p + 10, &offset, 4);
  WriteDib(p + kFileHeaderSize);
  stream.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
}

void TBitmap::SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const {
  if (Empty()) throw EInvalidGraphicOperation(u"The bitmap is empty");
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, DibSize());
  if (!global) throw EOutOfResources(u"Out of memory");
  auto* p = static_cast<uint8_t*>(GlobalLock(global));
  WriteDib(p);
  GlobalUnlock(global);
  format = CF_DIB;
  data = global;
  palette = nullptr;
}
