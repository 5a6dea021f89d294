#include "platform/graphics/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/base/ByteOrder.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/graphics/PixelBuffer.h"

// libpng reports errors by a long jump. No exception passes through libpng and the jump
// passes over no C++ object: the error handler only notes the message, the read callback
// catches what the stream raises, and each call into libpng is made from a function that
// holds nothing to destroy. The exceptions are raised after libpng has returned.

namespace {

class TStoredImageData;

struct TReadContext {
  TStream* Stream = nullptr;
  TStoredImageData* Stored = nullptr;  // once set, libpng reads the image data from here
  std::exception_ptr StreamError;
  char Message[160] = {};
};

TReadContext& Context(png_structp png) { return *static_cast<TReadContext*>(png_get_error_ptr(png)); }

void OnError(png_structp png, png_const_charp message) {
  TReadContext& context = Context(png);
  std::strncpy(context.Message, message ? message : "error", sizeof(context.Message) - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng only warns about a chunk longer than the chunk bound and then allocates (and
// clears) its claimed length, up to 2 GiB, before reading a byte of it. Nothing libpng
// needs for a picture within our bounds comes near this: its chunks are held to 16 MiB
// and a row of the widest picture takes 8 MiB. A refused allocation is an error to libpng.
constexpr png_alloc_size_t kLargestPngAllocation = png_alloc_size_t{32} << 20;

png_voidp Allocate(png_structp, png_alloc_size_t size) {
  return size <= kLargestPngAllocation ? std::malloc(size) : nullptr;
}

void Release(png_structp, png_voidp memory) { std::free(memory); }

bool ReadStored(TStoredImageData& stored, png_bytep data, size_t length);

bool ReadFromStream(TStream& stream, png_bytep data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const int32_t n = stream.Read(data + done, static_cast<int32_t>(std::min<size_t>(length - done, 1 << 30)));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done == length;
}

void ReadData(png_structp png, png_bytep data, size_t length) {
  TReadContext& context = Context(png);
  bool complete = false;
  try {
    complete = context.Stored ? ReadStored(*context.Stored, data, length) : ReadFromStream(*context.Stream, data, length);
  } catch (...) {
    context.StreamError = std::current_exception();
  }
  if (context.StreamError) png_error(png, "the stream failed");
  if (!complete) png_error(png, context.Stored ? "the image data could not be read" : "the data is truncated");
}

// Owns libpng's read structures.
class TPngReadHandle {
 public:
  explicit TPngReadHandle(TReadContext& context) {
    FPng = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning, nullptr, Allocate,
                                    Release);
    if (FPng) FInfo = png_create_info_struct(FPng);
    if (!FPng || !FInfo) {
      png_destroy_read_struct(&FPng, FInfo ? &FInfo : nullptr, nullptr);
      throw EOutOfResources(u"Out of memory");
    }
  }
  ~TPngReadHandle() { png_destroy_read_struct(&FPng, &FInfo, nullptr); }
  TPngReadHandle(const TPngReadHandle&) = delete;
  TPngReadHandle& operator=(const TPngReadHandle&) = delete;

  png_structp Png() const { return FPng; }
  png_infop Info() const { return FInfo; }

 private:
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

// The steps that call into libpng; each returns false when libpng reported an error.

bool ReadInfo(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

// To 8 bits per sample, blue before red; interlaced passes are read as they are stored.
bool SetTransforms(png_structp png, png_infop info, int bitDepth, int colorType) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) {
    if (colorType == PNG_COLOR_TYPE_GRAY)
      png_set_expand_gray_1_2_4_to_8(png);
    else
      png_set_packing(png);
  }
  png_set_bgr(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, info);
  return true;
}

// Reading from the context's stream, within bounds that keep a crafted file's chunks small.
void SetLimits(png_structp png, TReadContext& context) {
  png_set_read_fn(png, &context, ReadData);
  png_set_user_limits(png, 1u << 20, 1u << 20);
  png_set_chunk_malloc_max(png, 16u << 20);
  png_set_chunk_cache_max(png, 256);
}

// Grey, palette and truecolour rows as blue, green, red; returns the number of passes.
bool SetBgrTransforms(png_structp png, png_infop info, int bitDepth, int colorType, int& passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY) {
    if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (bitDepth == 16) png_set_strip_16(png);
  png_set_bgr(png);
  passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

// Any colour type as blue, green, red, alpha of 8 bits; not interlaced.
bool SetBgraTransforms(png_structp png, png_infop info, int bitDepth, int colorType) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) {
    if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (bitDepth == 16) png_set_strip_16(png);
  png_set_bgr(png);
  png_read_update_info(png, info);
  return true;
}

[[noreturn]] void RaiseFailure(const TReadContext& context) {
  if (context.StreamError) std::rethrow_exception(context.StreamError);
  throw EInvalidGraphic(u"Invalid PNG image: " + FromUtf8(context.Message));
}

[[noreturn]] void Raise(const char* message) { throw EInvalidGraphic(u"Invalid PNG image: " + FromUtf8(message)); }

uint8_t ScaleSample(png_uint_16 value, int bitDepth) {
  if (bitDepth == 16) return static_cast<uint8_t>(value >> 8);
  if (bitDepth == 8) return static_cast<uint8_t>(value);
  return static_cast<uint8_t>(value * 255 / ((1 << bitDepth) - 1));
}

// The Adam7 passes: first column and row, and their steps.
struct TPass {
  int Column, Row, ColumnStep, RowStep;
};
constexpr TPass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

int PassSize(int size, int first, int step) { return size > first ? (size - first + step - 1) / step : 0; }

// Decodes the rows into interleaved pixels of `channels` bytes. The rows are gathered as
// they arrive (the passes of an interlaced image one after another) and only put in their
// places once all of them were read.
std::vector<uint8_t> ReadPixels(TReadContext& context, png_structp png, int width, int height, size_t channels,
                                bool interlaced) {
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> rows;
  // libpng fills a whole image row also for a pass's shorter one.
  std::vector<uint8_t> row(rowBytes);
  auto readRows = [&](int count, size_t bytes) {
    for (int y = 0; y < count; ++y) {
      if (!ReadRow(png, row.data())) RaiseFailure(context);
      rows.insert(rows.end(), row.begin(), row.begin() + static_cast<ptrdiff_t>(bytes));
    }
  };
  if (!interlaced) {
    readRows(height, rowBytes);
    return rows;
  }
  for (const TPass& pass : kAdam7) {
    const int columns = PassSize(width, pass.Column, pass.ColumnStep);
    const int passRows = PassSize(height, pass.Row, pass.RowStep);
    if (columns > 0 && passRows > 0) readRows(passRows, static_cast<size_t>(columns) * channels);
  }
  std::vector<uint8_t> pixels(rows.size());
  const uint8_t* from = rows.data();
  for (const TPass& pass : kAdam7) {
    const int columns = PassSize(width, pass.Column, pass.ColumnStep);
    const int passRows = PassSize(height, pass.Row, pass.RowStep);
    if (columns == 0) continue;
    for (int r = 0; r < passRows; ++r) {
      uint8_t* row = pixels.data() + static_cast<size_t>(pass.Row + r * pass.RowStep) * rowBytes;
      for (int c = 0; c < columns; ++c, from += channels)
        std::memcpy(row + static_cast<size_t>(pass.Column + c * pass.ColumnStep) * channels, from, channels);
    }
  }
  return pixels;
}

}  // namespace

int PngColourBytes(TPngColorType type) { return type == pctRGB || type == pctRGBAlpha ? 3 : 1; }

bool IsValidPngColorType(int type) {
  return type == pctGrayscale || type == pctRGB || type == pctPalette || type == pctGrayscaleAlpha || type == pctRGBAlpha;
}

TPngData DecodePng(TStream& stream) {
  TReadContext context;
  context.Stream = &stream;
  TPngReadHandle handle(context);
  png_structp png = handle.Png();
  png_infop info = handle.Info();
  SetLimits(png, context);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kPngKeptKnownChunks, kPngKeptKnownChunkCount);

  if (!ReadInfo(png, info)) RaiseFailure(context);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (!IsValidPngColorType(colorType)) Raise("unknown colour type");
  if (static_cast<int64_t>(width) * height > kMaxPngPixels) Raise("the image is too large");
  if (!SetTransforms(png, info, bitDepth, colorType)) RaiseFailure(context);

  TPngData result;
  result.Width = static_cast<int>(width);
  result.Height = static_cast<int>(height);
  result.ColorType = static_cast<TPngColorType>(colorType);
  const size_t pixels = static_cast<size_t>(width) * height;
  const size_t channels = png_get_channels(png, info);
  if (png_get_rowbytes(png, info) != width * channels) Raise("unexpected row layout");

  std::vector<uint8_t> raw =
      ReadPixels(context, png, result.Width, result.Height, channels, interlace != PNG_INTERLACE_NONE);
  if (!ReadEnd(png, info)) RaiseFailure(context);

  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA || colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    // Split interleaved colour and alpha.
    const size_t colour = channels - 1;
    result.Pixels.resize(pixels * colour);
    result.Alpha.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      std::memcpy(&result.Pixels[i * colour], &raw[i * channels], colour);
      result.Alpha[i] = raw[i * channels + colour];
    }
  } else {
    result.Pixels = std::move(raw);
  }

  png_colorp palette = nullptr;
  int paletteCount = 0;
  if (png_get_PLTE(png, info, &palette, &paletteCount) && colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < paletteCount; ++i) result.Palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  }
  png_bytep trnsAlpha = nullptr;
  int trnsCount = 0;
  png_color_16p trnsColour = nullptr;
  if (png_get_tRNS(png, info, &trnsAlpha, &trnsCount, &trnsColour)) {
    if (colorType == PNG_COLOR_TYPE_PALETTE && trnsAlpha) {
      result.PaletteAlpha.assign(trnsAlpha, trnsAlpha + trnsCount);
    } else if (trnsColour && colorType == PNG_COLOR_TYPE_GRAY) {
      const uint8_t g = ScaleSample(trnsColour->gray, bitDepth);
      result.HasTransparentColor = true;
      result.TransparentColor = {g, g, g};
    } else if (trnsColour && colorType == PNG_COLOR_TYPE_RGB) {
      result.HasTransparentColor = true;
      result.TransparentColor = {ScaleSample(trnsColour->red, bitDepth), ScaleSample(trnsColour->green, bitDepth),
                                 ScaleSample(trnsColour->blue, bitDepth)};
    }
  }
  png_unknown_chunkp chunks = nullptr;
  const int chunkCount = png_get_unknown_chunks(png, info, &chunks);
  for (int i = 0; i < chunkCount; ++i) {
    // A critical chunk we cannot interpret means the image cannot be shown right.
    if (!(chunks[i].name[0] & 0x20)) Raise("unknown critical chunk");
    result.Chunks.push_back({std::string(reinterpret_cast<const char*>(chunks[i].name), 4),
                             std::vector<uint8_t>(chunks[i].data, chunks[i].data + chunks[i].size), chunks[i].location});
  }
  return result;
}

namespace {

// Deflate makes at most 1032 bytes of one (a 258-byte match in two bits).
constexpr uint64_t kMaxInflateRatio = 1032;

int PngChannels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

// Bytes of the filtered rows (a filter byte each) that the image data inflates to.
uint64_t FilteredSize(uint32_t width, uint32_t height, int bitsPerPixel, bool interlaced) {
  auto rows = [bitsPerPixel](uint64_t columns, uint64_t count) {
    return columns == 0 ? 0 : count * (1 + (columns * bitsPerPixel + 7) / 8);
  };
  if (!interlaced) return rows(width, height);
  uint64_t size = 0;
  for (const TPass& pass : kAdam7)
    size += rows(PassSize(static_cast<int>(width), pass.Column, pass.ColumnStep),
                 PassSize(static_cast<int>(height), pass.Row, pass.RowStep));
  return size;
}

using Bytes::Be32;

// Whether the image data chunks of the PNG at `start` hold at least `needed` bytes (as
// far as the stream holds them). Only chunk headers are read, up to where enough was
// seen; the stream's position is put back.
bool HoldsImageData(TStream& stream, int64_t start, uint64_t needed) {
  const int64_t resume = stream.Position(), size = stream.Size();
  uint64_t found = 0;
  bool inData = false;
  for (int64_t at = start + 8; found < needed && size - at >= 8;) {
    uint8_t header[8];
    stream.SetPosition(at);
    if (stream.Read(header, sizeof(header)) != sizeof(header)) break;
    const uint32_t length = Be32(header);
    if (std::memcmp(header + 4, "IDAT", 4) == 0) {
      inData = true;
      found += std::min<uint64_t>(length, static_cast<uint64_t>(size - at - 8));
    } else if (inData || std::memcmp(header + 4, "IEND", 4) == 0) {
      break;  // the image data chunks follow one another
    }
    at += int64_t{12} + length;
  }
  stream.SetPosition(resume);
  return found >= needed;
}

bool HoldsImageDataFor(TStream& stream, int64_t start, uint32_t width, uint32_t height, int bitDepth, int colorType,
                       bool interlaced) {
  const uint64_t filtered = FilteredSize(width, height, PngChannels(colorType) * bitDepth, interlaced);
  return HoldsImageData(stream, start, filtered / kMaxInflateRatio);
}

// Image data inflated by someone else, as libpng reads it: the same rows in stored
// (uncompressed) deflate blocks, so that libpng only copies them before it unfilters and
// converts them as always. The first chunk keeps the length libpng read from the file (the
// blocks padded when shorter); the chunks after it are made up here. libpng is told to
// skip the checksums of image data chunks and of the deflate stream: the one who inflated
// the real data checks those.
class TStoredImageData {
 public:
  TStoredImageData(TPngInflatedData& source, uint64_t rowBytes, uint32_t firstLength)
      : FSource(source), FRowsLeft(rowBytes), FDataLeft(firstLength) {
    const uint64_t blocks = std::max<uint64_t>((rowBytes + kBlock - 1) / kBlock, 1);
    FZlibLeft = 2 + rowBytes + 5 * blocks + 4;
    Queue({0x78, 0x01});  // deflate, 32 KiB window, no dictionary
    if (FDataLeft == 0) NextChunk();
  }

  // The next bytes libpng reads; false when the source ends early or is damaged.
  bool Read(uint8_t* out, size_t length) {
    while (length > 0) {
      if (FFrameAt < FFrameSize) {
        const size_t n = std::min<size_t>(length, FFrameSize - FFrameAt);
        std::memcpy(out, FFrame + FFrameAt, n);
        FFrameAt += static_cast<int>(n), out += n, length -= n;
        continue;
      }
      const size_t n = static_cast<size_t>(std::min<uint64_t>(length, FDataLeft));
      if (!Zlib(out, n)) return false;
      FDataLeft -= n, out += n, length -= n;
      if (FDataLeft == 0) NextChunk();
    }
    return true;
  }

 private:
  static constexpr uint32_t kBlock = 65535;
  static constexpr uint32_t kChunk = 1 << 20;

  void Queue(std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), FSmall);
    FSmallAt = 0, FSmallSize = static_cast<int>(bytes.size());
  }

  // The chunk's checksum (skipped by libpng) and the next chunk's header; past the deflate
  // stream an end chunk, which libpng does not reach for a picture it reads whole.
  void NextChunk() {
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(FZlibLeft, kChunk));
    const char* type = FZlibLeft > 0 ? "IDAT" : "IEND";
    uint8_t frame[12] = {0, 0, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                         uint8_t(length)};
    std::memcpy(frame + 8, type, 4);
    std::memcpy(FFrame, frame, sizeof(frame));
    FFrameAt = 0, FFrameSize = sizeof(frame);
    FDataLeft = length;
  }

  // The next bytes of the zlib stream: header, blocks, checksum, then padding.
  bool Zlib(uint8_t* out, size_t length) {
    while (length > 0) {
      if (FSmallAt < FSmallSize) {
        const size_t n = std::min<size_t>(length, FSmallSize - FSmallAt);
        std::memcpy(out, FSmall + FSmallAt, n);
        FSmallAt += static_cast<int>(n), FZlibLeft -= n, out += n, length -= n;
      } else if (FBlockLeft > 0) {
        const auto n = static_cast<int32_t>(std::min<size_t>(length, FBlockLeft));
        for (int32_t done = 0; done < n;) {
          const int32_t got = FSource.Read(out + done, n - done);
          if (got <= 0) return false;
          done += got;
        }
        FBlockLeft -= static_cast<uint32_t>(n), FZlibLeft -= static_cast<uint64_t>(n), out += n, length -= n;
      } else if (FRowsLeft > 0 || !FEndGiven) {
        // The next block; the last is marked final. A picture always has rows, so the first
        // block is never empty.
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(FRowsLeft, kBlock));
        FRowsLeft -= n;
        FEndGiven = FRowsLeft == 0;
        Queue({uint8_t(FEndGiven ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        FBlockLeft = n;
      } else if (!FChecksumGiven) {
        Queue({0, 0, 0, 0});
        FChecksumGiven = true;
      } else {
        std::memset(out, 0, length);
        return true;
      }
    }
    return true;
  }

  TPngInflatedData& FSource;
  uint64_t FRowsLeft;   // bytes of the rows still to come
  uint64_t FZlibLeft;   // bytes of the zlib stream still to come
  uint64_t FDataLeft;   // of the current chunk's data
  uint32_t FBlockLeft = 0;
  bool FEndGiven = false, FChecksumGiven = false;
  uint8_t FSmall[5] = {};  // a header of the stream or of a block, or its checksum
  int FSmallAt = 0, FSmallSize = 0;
  uint8_t FFrame[12] = {};
  int FFrameAt = 0, FFrameSize = 0;
};

bool ReadStored(TStoredImageData& stored, png_bytep data, size_t length) { return stored.Read(data, length); }

// Where the decoded rows go: all of them at once (interlaced passes go back over them), or
// one at a time from the top.
class TBgrRowTarget {
 public:
  virtual ~TBgrRowTarget() = default;
  // Called once the header gave the size; false: the picture needs rows all at once,
  // which this target does not give.
  virtual bool Begin(int width, int height, bool interlaced) = 0;
  virtual uint8_t* Row(int y) = 0;
  virtual void RowDone() {}
};

class TWholeRows : public TBgrRowTarget {
 public:
  explicit TWholeRows(const std::function<TPngRows(int width, int height)>& begin) : FBegin(begin) {}
  bool Begin(int width, int height, bool) override {
    FRows = FBegin(width, height);
    return true;
  }
  uint8_t* Row(int y) override { return FRows.First + static_cast<ptrdiff_t>(y) * FRows.RowBytes; }

 private:
  const std::function<TPngRows(int width, int height)>& FBegin;
  TPngRows FRows;
};

class TRowByRow : public TBgrRowTarget {
 public:
  explicit TRowByRow(const std::function<TPngRowSink(int width, int height)>& begin) : FBegin(begin) {}
  bool Begin(int width, int height, bool interlaced) override {
    if (interlaced) return false;
    FSink = FBegin(width, height);
    return true;
  }
  uint8_t* Row(int) override { return FSink.Next(); }
  void RowDone() override { FSink.Done(); }

 private:
  const std::function<TPngRowSink(int width, int height)>& FBegin;
  TPngRowSink FSink;
};

// With a background, transparent pixels are blended over it; without, a PNG that is not
// opaque gives false.
bool DecodePngBgr(TStream& stream, const TPngBackground* background, TBgrRowTarget& target, int64_t maxPixels,
                  TPngInflatedData* inflated = nullptr) {
  const int64_t start = stream.Position();
  TReadContext context;
  context.Stream = &stream;
  TPngReadHandle handle(context);
  png_structp png = handle.Png();
  png_infop info = handle.Info();
  SetLimits(png, context);

  if (!ReadInfo(png, info)) RaiseFailure(context);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  const bool opaque = !(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS);
  if (!background && (!opaque || bitDepth > 8)) return false;
  // Blended rows come one at a time; interlaced passes need the whole picture.
  if (!opaque && interlace != PNG_INTERLACE_NONE) return false;
  // Other decoders correct other gammas; 1 / 2.2 is what a screen shows as it is.
  png_fixed_point gamma = 0;
  if (png_get_gAMA_fixed(png, info, &gamma) && gamma != 45455 && gamma != 45454) return false;
  if (int64_t{width} * height > maxPixels) throw EOutOfResources(kSImageTooLarge);
  // The rows are made at once: a truncated or crafted file whose data cannot fill them is
  // refused first.
  if (!HoldsImageDataFor(stream, start, width, height, bitDepth, colorType, interlace != PNG_INTERLACE_NONE))
    Raise("the image data is too short for its size");

  // libpng stopped reading at the data of the first image data chunk, after its header.
  std::unique_ptr<TStoredImageData> stored;
  if (inflated) {
    if (interlace != PNG_INTERLACE_NONE) return false;
    if (png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON) == PNG_OPTION_INVALID) return false;
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_NO_CHANGE);
    const int64_t dataStart = stream.Position();
    uint8_t header[8] = {};
    stream.SetPosition(dataStart - 8);
    if (stream.Read(header, sizeof(header)) != sizeof(header) || std::memcmp(header + 4, "IDAT", 4) != 0)
      Raise("the image data is not where it was read");
    inflated->Begin(stream, Be32(header));
    stored = std::make_unique<TStoredImageData>(
        *inflated, FilteredSize(width, height, PngChannels(colorType) * bitDepth, false), Be32(header));
    context.Stored = stored.get();
  }

  if (opaque) {
    int passes = 1;
    if (!SetBgrTransforms(png, info, bitDepth, colorType, passes)) RaiseFailure(context);
    if (png_get_rowbytes(png, info) != size_t{width} * 3) Raise("unexpected row layout");
    if (!target.Begin(static_cast<int>(width), static_cast<int>(height), passes > 1)) return false;
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) {
        if (!ReadRow(png, target.Row(static_cast<int>(y)))) RaiseFailure(context);
        target.RowDone();
      }
  } else {
    if (!SetBgraTransforms(png, info, bitDepth, colorType)) RaiseFailure(context);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) Raise("unexpected row layout");
    if (!target.Begin(static_cast<int>(width), static_cast<int>(height), false)) return false;
    std::vector<uint8_t> row(size_t{width} * 4);
    const unsigned back[3] = {background->B, background->G, background->R};
    for (png_uint_32 y = 0; y < height; ++y) {
      if (!ReadRow(png, row.data())) RaiseFailure(context);
      uint8_t* out = target.Row(static_cast<int>(y));
      for (png_uint_32 x = 0; x < width; ++x) {
        const uint8_t* in = &row[size_t{x} * 4];
        const unsigned alpha = in[3];
        if (alpha == 255) {
          // Most pixels of most pictures: the blend would give the colour itself.
          std::memcpy(out + x * 3, in, 3);
          continue;
        }
        for (int c = 0; c < 3; ++c)
          out[x * 3 + c] = static_cast<uint8_t>((in[c] * alpha + back[c] * (255 - alpha) + 127) / 255);
      }
      target.RowDone();
    }
  }
  // Every pixel is in; what follows the image data is not read.
  return true;
}

}  // namespace

bool DecodeOpaquePngBgr(TStream& stream, const std::function<TPngRows(int width, int height)>& begin,
                        int64_t maxPixels) {
  TWholeRows target(begin);
  return DecodePngBgr(stream, nullptr, target, maxPixels);
}

bool DecodePngOnBackgroundBgr(TStream& stream, TPngBackground background,
                              const std::function<TPngRows(int width, int height)>& begin, int64_t maxPixels) {
  TWholeRows target(begin);
  return DecodePngBgr(stream, &background, target, maxPixels);
}

bool DecodePngOnBackgroundBgrRows(TStream& stream, TPngBackground background,
                                  const std::function<TPngRowSink(int width, int height)>& begin, int64_t maxPixels,
                                  TPngInflatedData* inflated) {
  TRowByRow target(begin);
  return DecodePngBgr(stream, &background, target, maxPixels, inflated);
}

bool PngImageDataCanFillRows(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t header[33] = {};  // signature, then the IHDR chunk
  const bool read = stream.Read(header, sizeof(header)) == sizeof(header);
  stream.SetPosition(start);
  if (!read || std::memcmp(header + 12, "IHDR", 4) != 0) return true;  // not for this test to judge
  return HoldsImageDataFor(stream, start, Be32(header + 16), Be32(header + 20), header[24], header[25],
                           header[28] != 0);
}
