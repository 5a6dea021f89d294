/*
 * Keeps a decoded PNG in the plain layout DecodePng returns and writes it back through libpng.
 * LoadFromStream moves a decoded TPngData into the fields, and SaveToStream rebuilds the header,
 * palette, tRNS and kept chunks before writing the rows, placing the separate alpha byte after
 * each pixel's colour bytes. Scanline and AlphaScanline index FPixels and FAlpha by FWidth and the
 * colour type, so any change of size or colour type must resize those vectors to match. AssignTo
 * turns the image into a 24- or 32-bit TBitmap, which Draw and SaveToClipboardFormat build on, and
 * each change ends with Changed().
 */
#include "platform/graphics/PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/Bitmap.h"
#include "platform/base/Stream.h"

namespace {

// libpng's fatal error callback must not return, so it raises EInvalidGraphic, which ends the
// libpng call under way; a null message becomes "error".
[[noreturn]] void PngError(png_structp, png_const_charp message) {
  throw EInvalidGraphic(u"Invalid PNG image: " + FromUtf8(message ? message : "error"));
}

// Warnings are dropped; only errors stop writing.
void PngWarning(png_structp, png_const_charp) {}

void WriteData(png_structp png, png_bytep data, size_t length) {
  // libpng's write callback: the io pointer is the TStream given to png_set_write_fn in
  // SaveToStream, and length is narrowed to int32_t for WriteBuffer.
  static_cast<TStream*>(png_get_io_ptr(png))->WriteBuffer(data, static_cast<int32_t>(length));
}

// Output goes straight to the stream, so there is nothing to flush.
void FlushData(png_structp) {}

// Owns libpng's write structures.
class TPngWriteHandle {
 public:
  TPngWriteHandle() {
    FPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (FPng) FInfo = png_create_info_struct(FPng);
    // When only the info struct failed, the write struct made first is freed before raising; on
    // success both live until the destructor.
    if (!FPng || !FInfo) {
      png_destroy_write_struct(&FPng, FInfo ? &FInfo : nullptr);
      throw EOutOfResources(u"Out of memory");
    }
  }
  ~TPngWriteHandle() { png_destroy_write_struct(&FPng, &FInfo); }
  // Copies are deleted because the destructor frees the structures, and two owners would free them
  // twice.
  TPngWriteHandle(const TPngWriteHandle&) = delete;
  TPngWriteHandle& operator=(const TPngWriteHandle&) = delete;

  png_structp Png() const { return FPng; }
  png_infop Info() const { return FInfo; }

 private:
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

}  // namespace

TPngImage::TPngImage() = default;
TPngImage::~TPngImage() = default;

// Back to the state of a new image (0 x 0, truecolour, no transparency, no chunks); callers call
// Changed() themselves.
void TPngImage::Clear() {
  FWidth = FHeight = 0;
  FColorType = pctRGB;
  FPixels.clear();
  FAlpha.clear();
  FPalette.clear();
  FPaletteAlpha.clear();
  FTransparentColor = clNone;
  FChunks.clear();
}

void TPngImage::LoadFromStream(TStream& stream) {
  try {
    // Fields change only after DecodePng has returned a whole image, so nothing partly decoded is
    // copied in.
    TPngData data = DecodePng(stream);
    FWidth = data.Width;
    FHeight = data.Height;
    FColorType = data.ColorType;
    FPixels = std::move(data.Pixels);
    FAlpha = std::move(data.Alpha);
    FPalette = std::move(data.Palette);
    FPaletteAlpha = std::move(data.PaletteAlpha);
    const TPngPaletteEntry& t = data.TransparentColor;
    // For a grey image the decoder gives R = G = B, so the stored colour is a grey TColor.
    FTransparentColor = data.HasTransparentColor ? RGBColor(t.R, t.G, t.B) : clNone;
    FChunks = std::move(data.Chunks);
  } catch (...) {
    // On any failure, a stream error included, the image is emptied and observers told before the
    // exception passes on, so it never keeps the old picture after a failed load.
    Clear();
    Changed();
    throw;
  }
  Changed();
}

void TPngImage::SaveToStream(TStream& stream) const {
  if (Empty()) throw EInvalidGraphicOperation(u"The PNG image is empty");
  TPngWriteHandle h;
  png_structp png = h.Png();
  png_infop info = h.Info();
  png_set_write_fn(png, &stream, WriteData, FlushData);
  // Always 8 bits a sample and not interlaced, the only layout kept in memory; FColorType holds
  // the header's own colour type values, so it passes unchanged.
  png_set_IHDR(png, info, FWidth, FHeight, 8, FColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const TPngPaletteEntry& e : FPalette) palette.push_back({e.R, e.G, e.B});
  // PLTE is written only for palette images, which need at least one entry; a palette held by
  // another colour type is left out.
  if (FColorType == pctPalette) {
    if (palette.empty()) throw EInvalidGraphicOperation(u"The PNG image has no palette");
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  std::vector<png_byte> trns(FPaletteAlpha.begin(), FPaletteAlpha.end());
  png_color_16 trnsColour{};
  // Palette alpha takes precedence over a transparent colour and is cut to the palette's length:
  // 10 alpha values with an 8-entry palette write 8.
  if (FColorType == pctPalette && !trns.empty()) {
    png_set_tRNS(png, info, trns.data(), static_cast<int>(std::min(trns.size(), palette.size())), nullptr);
  } else if (FTransparentColor != clNone && (FColorType == pctGrayscale || FColorType == pctRGB)) {
    trnsColour.red = GetRValue(FTransparentColor);
    trnsColour.green = GetGValue(FTransparentColor);
    trnsColour.blue = GetBValue(FTransparentColor);
    trnsColour.gray = GetRValue(FTransparentColor);
    png_set_tRNS(png, info, nullptr, 0, &trnsColour);
  }
  std::vector<png_unknown_chunk> chunks(FChunks.size());
  for (size_t i = 0; i < FChunks.size(); ++i) {
    // Names are taken as four bytes plus NUL; a Location of 0 places the chunk just after the
    // header.
    std::memcpy(chunks[i].name, FChunks[i].Name.c_str(), 4);
    chunks[i].name[4] = 0;
    chunks[i].data = const_cast<png_bytep>(FChunks[i].Data.data());
    chunks[i].size = FChunks[i].Data.size();
    chunks[i].location = static_cast<png_byte>(FChunks[i].Location ? FChunks[i].Location : PNG_HAVE_IHDR);
  }
  if (!chunks.empty()) {
    // Unknown chunks and the known ancillary ones in kPngKeptKnownChunks are marked as always kept
    // so that the chunks stored with png_set_unknown_chunks are written.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kPngKeptKnownChunks, kPngKeptKnownChunkCount);
    png_set_unknown_chunks(png, info, chunks.data(), static_cast<int>(chunks.size()));
  }
  // Rows in memory are blue, green, red; png_set_bgr has libpng swap them to the file's red,
  // green, blue as it writes.
  png_set_bgr(png);
  png_write_info(png, info);

  const int colour = PngColourBytes(FColorType);
  // With alpha, each written pixel takes its colour bytes and then one alpha byte: truecolour with
  // alpha gives 3 + 1 = 4, so a 10-pixel row needs 40 bytes.
  const int channels = colour + (HasAlpha() ? 1 : 0);
  std::vector<png_byte> row(static_cast<size_t>(FWidth) * channels);
  for (int y = 0; y < FHeight; ++y) {
    const uint8_t* src = Scanline(y);
    if (HasAlpha()) {
      const uint8_t* alpha = AlphaScanline(y);
      for (int x = 0; x < FWidth; ++x) {
        std::memcpy(&row[static_cast<size_t>(x) * channels], src + static_cast<size_t>(x) * colour, colour);
        row[static_cast<size_t>(x) * channels + colour] = alpha[x];
      }
      png_write_row(png, row.data());
    } else {
      // Without alpha the stored row already has the file's layout and is written as it is.
      png_write_row(png, src);
    }
  }
  png_write_end(png, info);
}

void TPngImage::CreateBlank(TPngColorType colorType, int bitDepth, int width, int height) {
  // Only 8 bits a sample can be made; the product is taken in 64 bits so width x height cannot
  // overflow before the kMaxPixels test, and a zero width or height gives an empty image.
  if (!IsValidPngColorType(colorType) || bitDepth != 8) throw EInvalidGraphicOperation(u"Unsupported PNG layout");
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > kMaxPixels)
    throw EInvalidGraphicOperation(u"Invalid PNG size");
  Clear();
  FColorType = colorType;
  FWidth = width;
  FHeight = height;
  const size_t pixels = static_cast<size_t>(width) * height;
  // Colour and alpha are zeroed: black, and fully transparent where an alpha channel exists.
  FPixels.assign(pixels * PngColourBytes(colorType), 0);
  if (HasAlpha()) FAlpha.assign(pixels, 0);
  Changed();
}

void TPngImage::SetWidth(int) { throw EInvalidGraphicOperation(u"The size of a PNG image cannot be changed"); }
void TPngImage::SetHeight(int) { throw EInvalidGraphicOperation(u"The size of a PNG image cannot be changed"); }

void TPngImage::CheckRow(int y) const {
  if (y < 0 || y >= FHeight) throw EInvalidGraphicOperation(u"Scan line index out of range");
}

// Bytes of one colour row: 3 x width for truecolour, width for grey and palette; alpha rows are
// counted apart.
int TPngImage::ScanlineBytes() const { return FWidth * PngColourBytes(FColorType); }

// The writable form reuses the const one, which checks the row index.
uint8_t* TPngImage::Scanline(int y) { return const_cast<uint8_t*>(static_cast<const TPngImage*>(this)->Scanline(y)); }

const uint8_t* TPngImage::Scanline(int y) const {
  CheckRow(y);
  return FPixels.data() + static_cast<size_t>(y) * ScanlineBytes();
}

uint8_t* TPngImage::AlphaScanline(int y) {
  return const_cast<uint8_t*>(static_cast<const TPngImage*>(this)->AlphaScanline(y));
}

const uint8_t* TPngImage::AlphaScanline(int y) const {
  CheckRow(y);
  // Raises for grey, truecolour and palette images without an alpha channel, even when they have
  // palette alpha or a transparent colour.
  if (!HasAlpha()) throw EInvalidGraphicOperation(u"The PNG image has no alpha channel");
  return FAlpha.data() + static_cast<size_t>(y) * FWidth;
}

void TPngImage::CreateAlpha() {
  switch (FColorType) {
    case pctGrayscale:
    case pctRGB:
      // Grey and truecolour move to their alpha colour types with every pixel opaque; the single
      // transparent colour is dropped.
      FColorType = FColorType == pctGrayscale ? pctGrayscaleAlpha : pctRGBAlpha;
      FAlpha.assign(static_cast<size_t>(FWidth) * FHeight, 255);
      FTransparentColor = clNone;
      break;
    case pctPalette:
      // A palette image keeps its type and gets one opaque alpha value per entry, which makes
      // TransparencyMode report ptmPartial.
      FPaletteAlpha.assign(FPalette.size(), 255);
      break;
    // Types that already have alpha are left as they are, without Changed().
    default:
      return;
  }
  Changed();
}

TColor TPngImage::Pixel(int x, int y) const {
  if (x < 0 || x >= FWidth) throw EInvalidGraphicOperation(u"Pixel index out of range");
  const uint8_t* row = Scanline(y);
  switch (FColorType) {
    case pctRGB:
    case pctRGBAlpha:
      // Truecolour rows are blue, green, red, so bytes 2, 1 and 0 of pixel x give red, green and
      // blue.
      return RGBColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case pctPalette:
      // An index past the palette's end, such as 20 in a 16-entry palette, gives black.
      if (row[x] < FPalette.size()) {
        const TPngPaletteEntry& e = FPalette[row[x]];
        return RGBColor(e.R, e.G, e.B);
      }
      return clBlack;
    default:
      return RGBColor(row[x], row[x], row[x]);
  }
}

TPngTransparency TPngImage::TransparencyMode() const {
  // Partial transparency is checked first, so an alpha channel or palette alpha outranks any
  // stored transparent colour.
  if (HasAlpha() || (FColorType == pctPalette && !FPaletteAlpha.empty())) return ptmPartial;
  if (FTransparentColor != clNone) return ptmBit;
  return ptmNone;
}

TColor TPngImage::TransparentColor() const { return TransparencyMode() == ptmBit ? FTransparentColor : clNone; }

void TPngImage::SetPalette(const std::vector<TPngPaletteEntry>& palette) {
  if (palette.size() > 256) throw EInvalidGraphicOperation(u"A PNG palette holds at most 256 colours");
  FPalette = palette;
  // Alpha values past the new palette's end are cut so PaletteAlpha is never longer than Palette;
  // pixel indices are left as they are.
  if (FPaletteAlpha.size() > FPalette.size()) FPaletteAlpha.resize(FPalette.size());
  Changed();
}

const TPngChunk* TPngImage::FindChunk(const std::string& name) const {
  // The first chunk of that name in stored order, or null.
  auto it = std::find_if(FChunks.begin(), FChunks.end(), [&](const TPngChunk& c) { return c.Name == name; });
  return it == FChunks.end() ? nullptr : &*it;
}

bool TPngImage::RemoveChunk(const std::string& name) {
  // std::erase_if returns how many chunks were removed; Changed() fires only when there were any.
  auto removed = std::erase_if(FChunks, [&](const TPngChunk& c) { return c.Name == name; });
  if (removed) Changed();
  return removed > 0;
}

void TPngImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* png = dynamic_cast<const TPngImage*>(&source)) {
    FWidth = png->FWidth;
    FHeight = png->FHeight;
    FColorType = png->FColorType;
    FPixels = png->FPixels;
    FAlpha = png->FAlpha;
    FPalette = png->FPalette;
    FPaletteAlpha = png->FPaletteAlpha;
    FTransparentColor = png->FTransparentColor;
    FChunks = png->FChunks;
    Changed();
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
    // Rows are taken from a 24-bit copy whatever the bitmap's own format.
    TBitmap copy;
    copy.Assign(*bitmap);
    copy.SetPixelFormat(pf24bit);
    // Clear drops the palette, transparency and chunks; the 24-bit copy's blue, green, red rows
    // match the truecolour layout byte for byte.
    Clear();
    FColorType = pctRGB;
    FWidth = copy.Width();
    FHeight = copy.Height();
    FPixels.resize(static_cast<size_t>(FWidth) * FHeight * 3);
    for (int y = 0; y < FHeight; ++y) std::memcpy(Scanline(y), copy.ScanLine(y), static_cast<size_t>(FWidth) * 3);
    Changed();
    return;
  }
  // Other graphics are left to the base class.
  TGraphic::Assign(source);
}

bool TPngImage::AssignTo(TGraphic& dest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(&dest);
  if (!bitmap) return false;
  // Any transparency (alpha channel, palette alpha or a transparent colour) makes a 32-bit result;
  // otherwise the alpha worked out below is not stored.
  const bool alpha = TransparencyMode() != ptmNone;
  TBitmap result(FWidth, FHeight, alpha ? pf32bit : pf24bit);
  const int step = alpha ? 4 : 3;
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* out = result.ScanLine(y);
    const uint8_t* row = Scanline(y);
    const uint8_t* alphaRow = HasAlpha() ? AlphaScanline(y) : nullptr;
    for (int x = 0; x < FWidth; ++x, out += step) {
      uint8_t a = 255;
      // Truecolour rows are copied as they are; grey and palette pixels go through Pixel.
      if (FColorType == pctRGB || FColorType == pctRGBAlpha) {
        std::memcpy(out, row + 3 * x, 3);
      } else {
        TColor c = Pixel(x, y);
        out[0] = GetBValue(c);
        out[1] = GetGValue(c);
        out[2] = GetRValue(c);
      }
      // Alpha comes from the alpha row first, then from the pixel's palette entry (entries past
      // PaletteAlpha's end stay 255), then 0 for a pixel equal to the transparent colour.
      if (alphaRow)
        a = alphaRow[x];
      else if (FColorType == pctPalette && row[x] < FPaletteAlpha.size())
        a = FPaletteAlpha[row[x]];
      else if (FTransparentColor != clNone && RGBColor(out[2], out[1], out[0]) == FTransparentColor)
        a = 0;
      if (alpha) out[3] = a;
    }
  }
  bitmap->Assign(result);
  return true;
}

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  TBitmap image;
  AssignTo(image);
  // An opaque image is stretched as it is; only 32-bit images are blended.
  if (image.PixelFormat() != pf32bit) {
    canvas.StretchDraw(rect, image);
    return;
  }
  // AlphaBlend takes premultiplied colours.
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* p = image.ScanLine(y);
    for (int x = 0; x < FWidth; ++x, p += 4)
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((p[i] * p[3] + 127) / 255);
  }
  canvas.AlphaBlend(rect, image.Canvas(), Rect(0, 0, FWidth, FHeight), 255, true);
}

void TPngImage::SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const {
  TBitmap image;
  AssignTo(image);
  // The clipboard gets the same bitmap AssignTo makes.
  image.SaveToClipboardFormat(format, data, palette);
}
