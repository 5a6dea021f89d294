/*
 * Decodes pictures into a TBitmap, by libpng directly for opaque PNGs and by GDI+ for the rest,
 * and draws them through GDI+. The GDI+ path checks the size the header declares first, then has
 * GDI+ copy 32-bit ARGB pixels into the bitmap's rows. KeepAlphaIfUsed drops the bitmap to 24 bits
 * when every alpha byte is 255, and FHasAlpha carries that result to Draw, which picks the GDI+
 * pixel format from it.
 */
#include "platform/pictures/GdiPlusImage.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <typeinfo>

#include "platform/pictures/ImageHeaders.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/PngDecoder.h"
#include "platform/pictures/PictureData.h"
#include "platform/base/Stream.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

struct TComDeleter {
  void operator()(IUnknown* object) const { object->Release(); }
};
struct TGpImageDeleter {
  void operator()(GpImage* image) const { GdipDisposeImage(image); }
};
struct TGpGraphicsDeleter {
  void operator()(GpGraphics* graphics) const { GdipDeleteGraphics(graphics); }
};
using TGpBitmap = std::unique_ptr<GpBitmap, TGpImageDeleter>;
using TGpGraphics = std::unique_ptr<GpGraphics, TGpGraphicsDeleter>;

EInvalidGraphic Invalid() { return EInvalidGraphic(kSInvalidImage); }

// The size the file's header declares, by the program's own header readers.
void CheckDeclaredSize(std::span<const uint8_t> bytes) {
  // The header readers take a stream, so the bytes are copied into a memory stream.
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TImageInfo info;
  switch (DetectImageFormat(stream)) {
    case ifBmp: ReadBmpInfo(stream, info); break;
    case ifGif: ReadGifInfo(stream, info); break;
    case ifJpeg: ReadJpegInfo(stream, info); break;
    case ifPng:
      // The bitmap is made before GDI+ inflates a row: data too short for the declared
      // size is refused first.
      stream.SetPosition(0);
      if (!PngImageDataCanFillRows(stream)) throw Invalid();
      ReadPngInfo(stream, info);
      break;
    case ifTiff: ReadTiffInfo(stream, info); break;
    default: throw Invalid();
  }
  // The declared size goes through CheckPictureSize before GDI+ is given the data.
  CheckPictureSize(info.Width, info.Height);
}

// Straight (not premultiplied) alpha, as GDI+ keeps it in PixelFormat32bppARGB.
bool AnyTranslucent(const TBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* p = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x)
      if (p[4 * x + 3] != 255) return true;
  }
  return false;
}

// GDI+'s 32-bit pixels; what GDI+ held is released on return.
void DecodeArgb(std::span<const uint8_t> bytes, TBitmap& bitmap) {
  // The declared size is checked before GDI+ decodes, and the decoded size again after.
  CheckDeclaredSize(bytes);
  TGdiPlus gdiplus;
  std::unique_ptr<IStream, TComDeleter> stream(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
  if (!stream) throw EOutOfResources(u"Cannot make a memory stream");
  GpBitmap* raw = nullptr;
  if (GdipCreateBitmapFromStream(stream.get(), &raw) != Ok || !raw) throw Invalid();
  TGpBitmap image(raw);

  UINT width = 0, height = 0;
  if (GdipGetImageWidth(image.get(), &width) != Ok || GdipGetImageHeight(image.get(), &height) != Ok) throw Invalid();
  CheckPictureSize(width, height);

  // Format is set before size so that the rows are made at 32 bits.
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
  // GDI+ writes the pixels straight into the bitmap's rows.
  BitmapData data{};
  data.Width = width;
  data.Height = height;
  data.Stride = bitmap.RowBytes();
  data.PixelFormat = PixelFormat32bppARGB;
  data.Scan0 = bitmap.ScanLine(0);
  GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  // With ImageLockModeUserInputBuf GDI+ fills the buffer data describes, here the bitmap's own
  // rows at its stride, so no other copy of the pixels is made.
  if (GdipBitmapLockBits(image.get(), &all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppARGB,
                         &data) != Ok)
    throw Invalid();
  GdipBitmapUnlockBits(image.get(), &data);
}

// An opaque PNG straight into a 24-bit bitmap by libpng, row by row: no copy of the file
// and no 32-bit copy of the pixels. False for other pictures.
bool DecodeOpaquePng(TStream& stream, TBitmap& bitmap) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  uint8_t signature[8] = {};
  const int64_t start = stream.Position();
  // Only the 8-byte PNG signature is looked at; a short read counts as not PNG.
  const bool png = stream.Read(signature, sizeof(signature)) == sizeof(signature) &&
                   std::memcmp(signature, kSignature, sizeof(kSignature)) == 0;
  // The position goes back so that DecodeOpaquePngBgr reads from the signature.
  stream.SetPosition(start);
  if (!png) return false;
  return DecodeOpaquePngBgr(
      stream,
      [&bitmap](int width, int height) {
        // Called once libpng has read the header: the size is checked, and the bitmap is emptied,
        // set to 24 bits and sized so its rows take the decoded pixels.
        CheckPictureSize(width, height);
        bitmap.SetSize(0, 0);
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(width, height);
        return TPngRows{bitmap.ScanLine(0), bitmap.RowBytes()};
      },
      kMaxBitmapPixels);
}

}  // namespace

void TSynPicture::Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) {
  // Cleared first so that a decode that raises leaves no alpha flagged.
  FHasAlpha = false;
  DecodeArgb(bytes, bitmap);
  KeepAlphaIfUsed(bitmap);
}

void TSynPicture::DecodeStream(TStream& stream, TBitmap& bitmap) {
  FHasAlpha = false;
  const int64_t start = stream.Position();
  // A PNG decoded here is already 24-bit and opaque, so the alpha check is skipped.
  if (DecodeOpaquePng(stream, bitmap)) return;
  // For any other picture the stream has moved on, so it goes back to where the picture begins
  // before its bytes are read.
  stream.SetPosition(start);
  DecodeArgb(ReadPictureBytes(stream), bitmap);
  KeepAlphaIfUsed(bitmap);
}

void TSynPicture::KeepAlphaIfUsed(TBitmap& bitmap) {
  FHasAlpha = AnyTranslucent(bitmap);
  // With no translucent pixel, the 32-bit bitmap drops to 24 bits and FHasAlpha stays false.
  if (!FHasAlpha) bitmap.SetPixelFormat(pf24bit);
}

void TSynPicture::Assign(const TGraphic& source) {
  if (&source == this) return;
  // Only the exact same type copies raster and flag; anything else goes through a TBitmap, whose
  // BMP bytes become the picture data kept with the pixels.
  if (typeid(source) == typeid(*this)) {
    TRasterImage::Assign(source);
    FHasAlpha = static_cast<const TSynPicture&>(source).FHasAlpha;
    return;
  }
  TBitmap pixels;
  pixels.Assign(source);
  TMemoryStream bmp;
  pixels.SaveToStream(bmp);
  SetPicture(bmp.Bytes(), pixels);
  // Alpha is then judged from the pixels: only a 32-bit bitmap with a translucent pixel counts.
  NoteAlpha();
}

void TSynPicture::NoteAlpha() { FHasAlpha = Bitmap().PixelFormat() == pf32bit && AnyTranslucent(Bitmap()); }

void TSynPicture::Draw(TCanvas& canvas, const TRect& rect) const {
  const TBitmap& bitmap = Bitmap();
  // Empty and 1-bit bitmaps are drawn by the base class.
  if (bitmap.Empty() || bitmap.PixelFormat() == pf1bit) {
    TRasterImage::Draw(canvas, rect);
    return;
  }
  TGdiPlus gdiplus;
  // 24-bit rows map to PixelFormat24bppRGB; 32-bit rows map to ARGB only when alpha is used,
  // otherwise to PixelFormat32bppRGB, which ignores the fourth byte.
  const PixelFormat format =
      bitmap.PixelFormat() == pf24bit ? PixelFormat24bppRGB : FHasAlpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
  GpBitmap* rawImage = nullptr;
  // The GDI+ bitmap wraps the bitmap's own rows; if it or the graphics cannot be made, nothing is
  // drawn and nothing is raised.
  if (GdipCreateBitmapFromScan0(bitmap.Width(), bitmap.Height(), bitmap.RowBytes(), format,
                                const_cast<BYTE*>(bitmap.ScanLine(0)), &rawImage) != Ok)
    return;
  TGpBitmap image(rawImage);
  GpGraphics* rawGraphics = nullptr;
  if (GdipCreateFromHDC(canvas.Handle(), &rawGraphics) != Ok) return;
  TGpGraphics graphics(rawGraphics);
  const bool stretched = rect.Width() != bitmap.Width() || rect.Height() != bitmap.Height();
  // Bicubic resampling only when the size changes; at the same size nearest neighbour keeps pixels
  // exact, and the half-pixel offset lines up pixel centres.
  GdipSetInterpolationMode(graphics.get(),
                           stretched ? InterpolationModeHighQualityBicubic : InterpolationModeNearestNeighbor);
  GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHalf);
  GdipDrawImageRectI(graphics.get(), image.get(), rect.Left, rect.Top, rect.Width(), rect.Height());
}
