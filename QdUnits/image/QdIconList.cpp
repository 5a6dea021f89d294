/*
 * Converts between icon handles and pixels, and keeps a TIcon's image as one shared, read-only
 * record. LoadFromStream reads every remaining byte, checks the directory with ReadIconDir, makes
 * a handle from the entry of the system icon width, and keeps the bytes so SaveToStream can write
 * them back unchanged. An icon given a handle has no bytes, so each save rebuilds a one-image
 * 32-bit file through ReadIconPixels and IconFileOf. TIconBitmaps owns the bitmaps GetIconInfo
 * returns and derives the size that both load paths store. Each change builds a new TImage,
 * replaces FImage and calls Changed, so copies made by Assign keep their image.
 */
#include "QdUnits/image/QdIconList.h"

#include <cstring>
#include <limits>

#include "QdUnits/image/QdCurIcoParser.h"
#include "platform/graphics/Bitmap.h"
#include "platform/base/Stream.h"

namespace {

// Every failure to read or make an icon in this file raises this same invalid-image error.
EInvalidGraphic BadIcon() { return EInvalidGraphic(kSInvalidImage); }

// The bound on width times height is 2^28 pixels. It is checked before any buffer is sized, so at
// 4 bytes a pixel no colour buffer exceeds 1 GiB.
constexpr int64_t kMaxIconPixels = int64_t(1) << 28;

// Rows of a 1-bit bitmap as CreateBitmap takes them (padded to 16 bits) and as DIBs
// keep them (padded to 32 bits).
size_t MaskStride(int width, int alignBits) {
  // Width 20 gives (20+31)/32*32/8 = 4 bytes at 32-bit alignment and (20+15)/16*16/8 = 4 bytes at
  // 16-bit alignment. Width 40 gives 8 and 6 bytes.
  return static_cast<size_t>((width + alignBits - 1) / alignBits * alignBits / 8);
}

// The bitmaps of an icon handle (GetIconInfo hands them over) and its size.
struct TIconBitmaps {
  // Throws on a null handle or a failed GetIconInfo. The bitmaps go into their owners before
  // anything else can throw, so a later throw still deletes them.
  explicit TIconBitmaps(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) throw BadIcon();
    Color.reset(info.hbmColor);
    Mask.reset(info.hbmMask);
    BITMAP bm{};
    // The size comes from the colour bitmap when there is one, else from the mask.
    if (!GetObjectW(Color ? Color.get() : Mask.get(), sizeof(bm), &bm)) throw BadIcon();
    Width = bm.bmWidth;
    // A 32x64 mask gives a 32x32 monochrome icon.
    Height = Color ? bm.bmHeight : bm.bmHeight / 2;  // a monochrome mask holds AND and XOR
    ColorBitCount = Color ? bm.bmBitsPixel : 1;
    // The product is formed in 64 bits, so large sides cannot overflow int before the bound check.
    if (Width <= 0 || Height <= 0 || int64_t{Width} * Height > kMaxIconPixels) throw BadIcon();
  }

  TGdiObject<HBITMAP> Color;
  TGdiObject<HBITMAP> Mask;
  int Width = 0;
  int Height = 0;
  int ColorBitCount = 0;
};

// ARows rows of a bitmap as 32-bit top-down pixels.
std::vector<uint8_t> Fetch32(HDC dc, HBITMAP bitmap, int width, int rows) {
  // A negative height asks for top-down rows. At 32 bits every row is width*4 bytes with no
  // padding. Anything short of all rows copied is an error.
  TDibInfo info = MakeDibInfo(width, -rows, 32);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * rows * 4);
  if (GetDIBits(dc, bitmap, 0, rows, pixels.data(), info.Info(), DIB_RGB_COLORS) != rows) throw BadIcon();
  return pixels;
}

// A one-image icon file of 32-bit colours and the AND mask.
std::vector<uint8_t> IconFileOf(const TIconPixels& px) {
  // Builds a DIB icon image: a header of double height (colours plus AND mask), bottom-up 32-bit
  // colour rows, then AND rows padded to 32 bits. The vector starts zeroed, so only set mask bits
  // need writing.
  const size_t w = px.Width, h = px.Height;
  const size_t maskStride = MaskStride(px.Width, 32);
  const size_t colorBytes = w * 4 * h, maskBytes = maskStride * h;
  std::vector<uint8_t> image(sizeof(BITMAPINFOHEADER) + colorBytes + maskBytes);
  BITMAPINFOHEADER header = MakeDibInfo(px.Width, px.Height * 2, 32).Header;  // colours and mask
  header.biSizeImage = static_cast<DWORD>(colorBytes + maskBytes);
  std::memcpy(image.data(), &header, sizeof(header));
  uint8_t* colors = image.data() + sizeof(header);
  uint8_t* mask = colors + colorBytes;
  for (size_t y = 0; y < h; ++y) {
    const size_t row = h - 1 - y;  // bottom-up
    std::memcpy(colors + row * w * 4, px.Bgra.data() + y * w * 4, w * 4);
    // Bits run from the high end of each byte: x = 9 sets bit 0x40 of byte 1 in its row.
    for (size_t x = 0; x < w; ++x)
      if (px.Mask[y * w + x]) mask[row * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  TIconDirEntry entry;
  // The directory keeps a side in one byte, so 256 and above are stored as 0. LoadFromStream reads
  // 0 back as 256.
  entry.bWidth = static_cast<uint8_t>(w >= 256 ? 0 : w);
  entry.bHeight = static_cast<uint8_t>(h >= 256 ? 0 : h);
  entry.wPlanes = 1;
  entry.wBitCount = 32;
  // MakeSingleIconFile puts the image at offset 22, after the 6-byte header and the 16-byte entry.
  entry.dwBytesInRes = static_cast<uint32_t>(image.size());
  return MakeSingleIconFile(kResourceIcon, entry, image);
}

}  // namespace

TIconPixels ReadIconPixels(HICON icon) {
  TIconBitmaps bitmaps(icon);
  TIconPixels px;
  px.Width = bitmaps.Width;
  px.Height = bitmaps.Height;
  px.ColorBitCount = bitmaps.ColorBitCount;
  HBITMAP color = bitmaps.Color.get();

  TMemoryDC dc(CreateCompatibleDC(nullptr));
  const size_t pixels = static_cast<size_t>(px.Width) * px.Height;
  // A colour icon's mask has Height rows. A monochrome one has twice as many: the AND half first,
  // then the XOR half.
  std::vector<uint8_t> maskPixels = Fetch32(dc.get(), bitmaps.Mask.get(), px.Width, color ? px.Height : px.Height * 2);
  px.Mask.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = maskPixels.data() + i * 4;
    // A mask pixel counts as set when any of its blue, green or red bytes is non-zero.
    px.Mask[i] = (p[0] | p[1] | p[2]) != 0;
  }
  if (color) {
    px.Bgra = Fetch32(dc.get(), color, px.Width, px.Height);
  } else {
    // The monochrome colours are the XOR rows that follow the first pixels*4 bytes. Their alpha is
    // zeroed, as TIconPixels promises below 32 bits.
    px.Bgra.assign(maskPixels.begin() + pixels * 4, maskPixels.end());
    for (size_t i = 0; i < pixels; ++i) px.Bgra[i * 4 + 3] = 0;
  }
  return px;
}

TIconHandle CreateIconFromBgra(int width, int height, const uint8_t* bgra) {
  // Fails before any GDI object is made when a side is 0 or less or the area is past the bound.
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxIconPixels)
    throw EOutOfResources(u"Cannot create icon");
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = width;
  // A positive height makes the section bottom-up, so input row y is copied to row h-1-y below.
  header.bV5Height = height;  // bottom-up
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  // The explicit masks give the byte order blue, green, red, alpha, with alpha in the top byte.
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  TGdiObject<HBITMAP> color(
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color) throw EOutOfResources(u"Cannot create icon");

  // CreateBitmap rows are indexed top-down and padded to 16 bits: width 20 gives 4 bytes a row.
  const size_t w = width, h = height, maskStride = MaskStride(width, 16);
  std::vector<uint8_t> mask(maskStride * h);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* src = bgra + y * w * 4;
    std::memcpy(static_cast<uint8_t*>(bits) + (h - 1 - y) * w * 4, src, w * 4);
    for (size_t x = 0; x < w; ++x)
      if (src[x * 4 + 3] == 0) mask[y * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  TGdiObject<HBITMAP> maskBitmap(CreateBitmap(width, height, 1, 1, mask.data()));
  if (!maskBitmap) throw EOutOfResources(u"Cannot create icon");

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = maskBitmap.get();
  info.hbmColor = color.get();
  // The two bitmaps stay with their owners and are deleted on return; the icon keeps its own
  // copies.
  TIconHandle icon(CreateIconIndirect(&info));
  if (!icon) throw EOutOfResources(u"Cannot create icon");
  return icon;
}

// ---------------------------------------------------------------------------
// TIcon

struct TIcon::TImage {
  // Owns the icon; the size is the one read back from the handle, not from the directory entry.
  TIconHandle Handle;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> File;  // empty for an icon made from a handle
};

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* icon = dynamic_cast<const TIcon*>(&source)) {
    // Only the pointer is copied. Both icons then show the same image, which no one can change.
    FImage = icon->FImage;
    Changed();
    return;
  }
  // Any graphic that is not an icon goes to the base Assign.
  TGraphic::Assign(source);
}

void TIcon::Clear() {
  // Clearing an empty icon raises no Changed.
  if (!FImage) return;
  FImage.reset();
  Changed();
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
  if (!FImage) return;
  DrawIconEx(canvas.Handle(), rect.Left, rect.Top, FImage->Handle.get(), rect.Width(), rect.Height(), 0, nullptr,
             DI_NORMAL);
}

int TIcon::Width() const { return FImage ? FImage->Width : 0; }
int TIcon::Height() const { return FImage ? FImage->Height : 0; }

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }

void TIcon::LoadFromStream(TStream& stream) {
  // The count is the bytes left in the stream. ReadBuffer takes an int32, so 0 bytes and anything
  // past int32 max are rejected before allocating.
  const int64_t count = stream.Size() - stream.Position();
  if (count <= 0 || count > std::numeric_limits<int32_t>::max()) throw BadIcon();
  // The new image is built aside, so a throw anywhere below leaves the current FImage as it was.
  auto image = std::make_shared<TImage>();
  image->File.resize(static_cast<size_t>(count));
  stream.ReadBuffer(image->File.data(), static_cast<int32_t>(count));

  TIconDir dir;
  // Cursor files (type 2) and empty directories are refused.
  if (!ReadIconDir(image->File, dir) || dir.Type > kResourceIcon || dir.Entries.empty()) throw BadIcon();
  std::vector<int> widths;
  // A width byte of 0 stands for 256.
  for (const TIconDirEntry& e : dir.Entries) widths.push_back(e.bWidth ? e.bWidth : 256);
  // For widths {16, 32, 48}, a system width of 32 picks index 1 and 64 picks index 0. The list is
  // not empty, so the index is never -1.
  const TIconDirEntry& entry = dir.Entries[DefaultIconIndex(widths, GetSystemMetrics(SM_CXICON))];
  std::span<const uint8_t> bytes = IconImageBytes(image->File, entry);
  if (!IsCompleteIconImage(bytes)) throw BadIcon();

  image->Handle.reset(CreateIconFromResourceEx(const_cast<PBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                               TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR));
  // The size is measured from the handle Windows made, not taken from the entry.
  if (!image->Handle) throw BadIcon();
  TIconBitmaps bitmaps(image->Handle.get());
  image->Width = bitmaps.Width;
  image->Height = bitmaps.Height;
  FImage = std::move(image);
  Changed();
}

void TIcon::SaveToStream(TStream& stream) const {
  if (!FImage) return;
  if (FImage->File.empty()) {
    // Nothing is cached: each save reads the handle's pixels again.
    std::vector<uint8_t> file = IconFileOf(ReadIconPixels(FImage->Handle.get()));
    stream.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
  } else {
    stream.WriteBuffer(FImage->File.data(), static_cast<int32_t>(FImage->File.size()));
  }
}

void TIcon::LoadFromClipboardFormat(UINT, HANDLE, HPALETTE) { throw EInvalidGraphicOperation(kSIconToClipboard); }

void TIcon::SaveToClipboardFormat(UINT&, HANDLE&, HPALETTE&) const {
  throw EInvalidGraphicOperation(kSIconToClipboard);
}

HICON TIcon::Handle() const { return FImage ? FImage->Handle.get() : nullptr; }

void TIcon::SetHandle(TIconHandle handle) {
  if (!handle) {
    Clear();
    return;
  }
  auto image = std::make_shared<TImage>();
  // Measured before the handle moves in. If this throws, the parameter still owns the handle and
  // destroys it, and FImage stays as it was.
  TIconBitmaps bitmaps(handle.get());
  image->Handle = std::move(handle);
  image->Width = bitmaps.Width;
  image->Height = bitmaps.Height;
  FImage = std::move(image);
  Changed();
}

// ---------------------------------------------------------------------------
// TQdIconList

void TQdIconList::Assign(const TQdIconList& ASource) {
  for (int i = 0; i < ASource.Count(); ++i) {
    // Each copy shares the source icon's image through TIcon::Assign.
    auto item = std::make_unique<TQdIconItem>();
    item->Icon.Assign(ASource.Items(i)->Icon);
    Add(std::move(item));
  }
}

int TQdIconList::IndexOfWidth(int AWidth) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Icon.Width() == AWidth) return i;
  return -1;
}
