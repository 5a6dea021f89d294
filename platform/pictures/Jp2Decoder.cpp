/*
 * Decodes a JPEG 2000 file held in memory into 4-byte pixels: blue, green, red, then 255.
 * DecodeJp2 first walks the boxes to the codestream and checks the declared size and tile count
 * against the sample bound and the byte count. Only then does it hand the bytes to OpenJPEG
 * through the TMemorySource callbacks, keeping the first error message for the exception. After
 * decoding, FillPixels builds one TComponentReader per non-alpha component and converts CMYK, YCC,
 * RGB or grey samples. The stream, codec and image are held in unique_ptrs, so every throw frees
 * them.
 */
#include "platform/pictures/Jp2Decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ByteOrder.h"
#include "platform/base/String.h"
#include "platform/pictures/ImageHeaders.h"

namespace {

// The read, skip and seek callbacks each keep Position within 0..Bytes.size().
struct TMemorySource {
  std::span<const uint8_t> Bytes;
  size_t Position = 0;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* source = static_cast<TMemorySource*>(user);
  size_t left = source->Bytes.size() - source->Position;
  // (OPJ_SIZE_T)-1 is OpenJPEG's end-of-stream result; every read at the end gives it.
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  size_t n = std::min<size_t>(count, left);
  std::memcpy(buffer, source->Bytes.data() + source->Position, n);
  source->Position += n;
  return n;
}

OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<TMemorySource*>(user);
  // Clamped to the bytes, and the distance actually moved is returned: skipping 100 from 40 in 100
  // bytes moves and returns 60. Negative counts go back no further than 0.
  int64_t target = std::clamp<int64_t>(static_cast<int64_t>(source->Position) + count, 0,
                                       static_cast<int64_t>(source->Bytes.size()));
  OPJ_OFF_T moved = target - static_cast<int64_t>(source->Position);
  source->Position = static_cast<size_t>(target);
  return moved;
}

OPJ_BOOL SeekSource(OPJ_OFF_T position, void* user) {
  auto* source = static_cast<TMemorySource*>(user);
  // Seeking exactly to the end is accepted; the next read then reports end of stream.
  if (position < 0 || static_cast<uint64_t>(position) > source->Bytes.size()) return OPJ_FALSE;
  source->Position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

void KeepError(const char* message, void* user) {
  auto* text = static_cast<std::string*>(user);
  // Later messages are dropped, so the exception carries the first one.
  if (text->empty()) *text = message;
}

void IgnoreMessage(const char*, void*) {}

struct TStreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TCodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// Samples of one component on the image's grid, scaled to 0..255. Which sample each
// column and row takes is worked out once, so subsampled components cost no division
// per pixel.
class TComponentReader {
 public:
  TComponentReader(const opj_image_t& image, const opj_image_comp_t& comp, int width, int height) : FComp(comp) {
    // Precision is clamped to 1..31 so the shift fits and FMax is at least 1, keeping At's
    // division defined; for 8 signed bits, FMax is 255 and the offset of 128 moves -128..127 to
    // 0..255.
    const OPJ_UINT32 prec = std::clamp<OPJ_UINT32>(comp.prec, 1, 31);
    FMax = (int64_t(1) << prec) - 1;
    FOffset = comp.sgnd ? int64_t(1) << (prec - 1) : 0;
    // A step of 0 counts as 1 so SampleIndices never divides by zero.
    FColumns = SampleIndices(image.x0, std::max<OPJ_UINT32>(comp.dx, 1), comp.x0, comp.w, width);
    FRows = SampleIndices(image.y0, std::max<OPJ_UINT32>(comp.dy, 1), comp.y0, comp.h, height);
  }

  uint8_t At(int x, int y) const {
    const int64_t v = static_cast<int64_t>(FComp.data[FRows[y] * FComp.w + FColumns[x]]) + FOffset;
    // Scaled to 0..255: a 12-bit 4095 gives 255, 2048 gives 127.
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, FMax) * 255 / FMax);
  }

 private:
  // For each pixel along one axis, the component's sample that covers it.
  static std::vector<size_t> SampleIndices(OPJ_UINT32 imageOrigin, OPJ_UINT32 step, OPJ_UINT32 compOrigin,
                                           OPJ_UINT32 samples, int pixels) {
    std::vector<size_t> indices(pixels);
    for (int i = 0; i < pixels; ++i) {
      // Image coordinate over the subsampling step, less the component's origin: with origins 0
      // and step 2, pixels 0 and 1 take sample 0, pixels 2 and 3 take sample 1; the clamp keeps
      // edges on the first or last sample.
      const int64_t sample = (static_cast<int64_t>(imageOrigin) + i) / step - compOrigin;
      indices[i] = static_cast<size_t>(std::clamp<int64_t>(sample, 0, static_cast<int64_t>(samples) - 1));
    }
    return indices;
  }

  const opj_image_comp_t& FComp;
  int64_t FMax, FOffset;
  std::vector<size_t> FColumns, FRows;
};

// Adding 0.5 rounds to nearest before the cast truncates.
uint8_t Clamp255(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

void FillPixels(const opj_image_t& image, TPixelBuffer& pixels) {
  std::vector<TComponentReader> colour;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
    const opj_image_comp_t& comp = image.comps[i];
    // Alpha components are skipped, so the indices below count colour channels only.
    if (comp.alpha) continue;
    if (!comp.data || comp.w == 0 || comp.h == 0) throw EInvalidGraphic(kSInvalidImage);
    colour.emplace_back(image, comp, pixels.Width, pixels.Height);
  }
  if (colour.empty()) throw EInvalidGraphic(kSInvalidImage);
  // CMYK and YCC need both the declared space and enough components; otherwise three or more
  // components are read as RGB, and fewer as grey from the first.
  const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && colour.size() >= 4;
  const bool ycc = (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC) && colour.size() >= 3;
  const bool rgb = colour.size() >= 3;

  for (int y = 0; y < pixels.Height; ++y) {
    uint8_t* p = pixels.ScanLine(y);
    for (int x = 0; x < pixels.Width; ++x, p += 4) {
      p[3] = 255;
      if (cmyk) {
        // Inks and black are inverted and multiplied: all samples 0 give k 255 and white.
        int k = 255 - colour[3].At(x, y);
        p[0] = static_cast<uint8_t>((255 - colour[2].At(x, y)) * k / 255);
        p[1] = static_cast<uint8_t>((255 - colour[1].At(x, y)) * k / 255);
        p[2] = static_cast<uint8_t>((255 - colour[0].At(x, y)) * k / 255);
      } else if (ycc) {
        // Cb and Cr are centred on 128 before the conversion to RGB.
        double yy = colour[0].At(x, y), cb = colour[1].At(x, y) - 128.0, cr = colour[2].At(x, y) - 128.0;
        p[0] = Clamp255(yy + 1.772 * cb);
        p[1] = Clamp255(yy - 0.344136 * cb - 0.714136 * cr);
        p[2] = Clamp255(yy + 1.402 * cr);
      } else if (rgb) {
        // The first component is red, written to byte 2.
        p[0] = colour[2].At(x, y);
        p[1] = colour[1].At(x, y);
        p[2] = colour[0].At(x, y);
      } else {
        p[0] = p[1] = p[2] = colour[0].At(x, y);
      }
    }
  }
}

// Bytes every tile needs at least: a tile-part header, and one packet for each
// component.
constexpr int64_t kTilePartHeaderSize = 14;

// OpenJPEG sets up every tile and component the size marker declares while it reads
// the header, before the size can be checked. So the declared size is checked here
// first: against the sample bound, and its tiles against the bytes of the codestream.
void CheckDeclaredSize(std::span<const uint8_t> bytes, int64_t maxSamples) {
  const int64_t size = static_cast<int64_t>(bytes.size());
  std::optional<TJp2Box> box;
  // Each box continues from the previous one's End; the walk stops at the codestream box or at a
  // header ParseJp2Box refuses.
  for (int64_t pos = kJp2SignatureSize; pos < size; pos = box->End) {
    std::array<uint8_t, 16> header{};
    // At most 16 bytes are copied; the rest of the header stays zero.
    std::copy_n(bytes.data() + pos, std::min<int64_t>(16, size - pos), header.begin());
    box = ParseJp2Box(header, pos, size);
    if (!box) break;
    if (box->Is("jp2c")) break;
  }
  if (!box || !box->Is("jp2c")) throw EInvalidGraphic(kSInvalidImage);

  // The codestream's start marker, then the size marker (SIZ) up to its component count.
  const std::span<const uint8_t> stream = bytes.subspan(box->Contents, box->End - box->Contents);
  constexpr size_t kSizFields = 42;
  // The 42 bytes reach the component count; the start and size markers are checked together as one
  // 32-bit word.
  if (stream.size() < kSizFields || Bytes::Be32(stream.data()) != 0xFF4FFF51) throw EInvalidGraphic(kSInvalidImage);
  // Widened to 64 bits so the subtractions and products below cannot overflow.
  auto field = [&](size_t offset) { return int64_t{Bytes::Be32(stream.data() + offset)}; };
  const int64_t x1 = field(8), y1 = field(12), x0 = field(16), y0 = field(20);
  const int64_t tileWidth = field(24), tileHeight = field(28), tileX0 = field(32), tileY0 = field(36);
  const int64_t components = Bytes::Be16(stream.data() + 40);
  // An empty area, a zero tile side, a tile origin past the image or no components is refused.
  if (x1 <= x0 || y1 <= y0 || tileWidth == 0 || tileHeight == 0 || tileX0 >= x1 || tileY0 >= y1 || components == 0)
    throw EInvalidGraphic(kSInvalidImage);

  // OpenJPEG keeps 4 bytes per sample.
  const int64_t width = x1 - x0, height = y1 - y0;
  // Dividing the bound instead of multiplying the product keeps the check free of overflow.
  if (width > maxSamples || height > maxSamples || width * height > maxSamples / components)
    throw EOutOfResources(u"Bitmap too large");
  // Tile columns times tile rows, each rounded up: x1 1000, origin 0 and width 256 give 4 columns.
  const int64_t tiles = (x1 - tileX0 + tileWidth - 1) / tileWidth * ((y1 - tileY0 + tileHeight - 1) / tileHeight);
  // With 3 components each tile needs 17 bytes, so 1700 codestream bytes allow at most 100 tiles.
  if (tiles > static_cast<int64_t>(stream.size()) / (kTilePartHeaderSize + components))
    throw EInvalidGraphic(kSInvalidImage);
}

}  // namespace

TPixelBuffer DecodeJp2(std::span<const uint8_t> bytes, int64_t maxSamples) {
  // Runs before opj_read_header, which allocates for the declared tiles and components.
  CheckDeclaredSize(bytes, maxSamples);
  TMemorySource source{bytes};
  // OPJ_TRUE makes this an input stream.
  std::unique_ptr<opj_stream_t, TStreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  std::unique_ptr<opj_codec_t, TCodecDeleter> codec(opj_create_decompress(OPJ_CODEC_JP2));
  if (!stream || !codec) throw EOutOfResources(u"Cannot start the JPEG 2000 decoder");
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), bytes.size());
  opj_stream_set_read_function(stream.get(), ReadSource);
  opj_stream_set_skip_function(stream.get(), SkipSource);
  opj_stream_set_seek_function(stream.get(), SeekSource);

  std::string error;
  // The handler writes into error, which lives until DecodeJp2 returns.
  opj_set_error_handler(codec.get(), KeepError, &error);
  opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
  opj_set_info_handler(codec.get(), IgnoreMessage, nullptr);
  auto fail = [&error]() {
    return error.empty() ? EInvalidGraphic(kSInvalidImage) : EInvalidGraphic(FromUtf8(error));
  };

  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) throw fail();
  // A codestream that ends early is an error rather than a blurred picture.
  opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);

  opj_image_t* header = nullptr;
  bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
  std::unique_ptr<opj_image_t, TImageDeleter> image(header);
  if (!headerRead || !image || image->x1 <= image->x0 || image->y1 <= image->y0) throw fail();
  // Taken from the header's image area; FillPixels maps each pixel back to the component samples.
  const int64_t width = image->x1 - image->x0, height = image->y1 - image->y0;

  // Both decoding and the end of decompression must succeed.
  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
    throw fail();

  TPixelBuffer pixels;
  pixels.SetSize(static_cast<int>(width), static_cast<int>(height));
  FillPixels(*image, pixels);
  return pixels;
}
