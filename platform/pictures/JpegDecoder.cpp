#include "platform/pictures/JpegDecoder.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/base/Stream.h"
#include "platform/base/String.h"

#if defined(__SANITIZE_ADDRESS__)
#define KP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KP_ASAN 1
#endif
#endif
#ifdef KP_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// libjpeg must not return from error_exit; it jumps back into DecodeRows instead. The
// builtin jump unwinds nothing, so only plain data lives in the frames it skips.
struct TJpegError {
  jpeg_error_mgr Manager;
  void* Jump[5];
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->Message);
#ifdef KP_ASAN
  __asan_handle_no_return();  // the frames jumped over keep no stack poisoning
#endif
  __builtin_longjmp(error->Jump, 1);
}

// A file that ends early is an error, not a picture padded with grey; other warnings
// (stray bytes between markers) leave the picture intact.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

// A source that reads the stream in blocks, so the file need not be in memory whole.
struct TStreamSource {
  jpeg_source_mgr Manager;  // first: libjpeg's pointer to it is one to this
  TStream* Stream;
  JOCTET* Block;
};
static_assert(std::is_standard_layout_v<TStreamSource>);

struct TJpegDecompressor {
  jpeg_decompress_struct Info{};
  TJpegError Error{};
  // The stream's block is ours, not libjpeg's: what libjpeg may keep is counted for the
  // picture alone.
  TStreamSource Source{};
  std::unique_ptr<JOCTET[]> Block;

  TJpegDecompressor() {
    Info.err = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = ErrorExit;
    Error.Manager.emit_message = EmitMessage;
  }
  ~TJpegDecompressor() { jpeg_destroy_decompress(&Info); }
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;
};

// CMYK rows as libjpeg gives them: Adobe's files store the inks inverted. Written as 3
// (blue, green, red) or 4 (and 255) bytes a pixel.
void CmykToBgra(const JSAMPLE* cmyk, uint8_t* bgra, JDIMENSION width, bool inverted, int bytesPerPixel) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgra += bytesPerPixel) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgra[0] = static_cast<uint8_t>(y * k / 255);
    bgra[1] = static_cast<uint8_t>(m * k / 255);
    bgra[2] = static_cast<uint8_t>(c * k / 255);
    if (bytesPerPixel == 4) bgra[3] = 255;
  }
}

enum class TRowsResult { Done, TooLarge, Failed };

// All libjpeg calls; Failed when libjpeg reported an error (the message is in d.Error).
// Where the rows go: Begin is called once with the size and gives the rows.
struct TRowSink {
  int BytesPerPixel = 4;
  std::function<TJpegRows(int width, int height)> Begin;
  int FillEdge = 0;  // above 0: decoded reduced, see DecodeJpegBgrReduced
};

// libjpeg-turbo decodes by its fast path only while a few kilobytes are left in the
// block: kJpegStreamBlock is large to keep the slow stretches at its end rare.

boolean FillFromStream(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<TStreamSource*>(cinfo->src);
  int32_t got = -1;
  try {
    got = source->Stream->Read(source->Block, kJpegStreamBlock);
  } catch (...) {
    got = -1;
  }
  // Only plain data lives here when the error handler jumps out.
  if (got < 0) ERREXIT(cinfo, JERR_FILE_READ);
  if (got == 0) {
    // As libjpeg's own sources: a warning (an error here) and an end marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->Block[0] = 0xFF;
    source->Block[1] = JPEG_EOI;
    got = 2;
  }
  source->Manager.next_input_byte = source->Block;
  source->Manager.bytes_in_buffer = static_cast<size_t>(got);
  return TRUE;
}

void SkipInStream(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* source = cinfo->src;
  if (count <= 0) return;
  while (static_cast<size_t>(count) > source->bytes_in_buffer) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillFromStream(cinfo);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

void NoSourceWork(j_decompress_ptr) {}

// Where the file comes from: the bytes in memory, or a stream read from where it stands.
struct TJpegInput {
  std::span<const uint8_t> Bytes;
  TStream* Stream = nullptr;
};

void SetSource(TJpegDecompressor& d, const TJpegInput& input) {
  j_decompress_ptr info = &d.Info;
  if (!input.Stream) {
    jpeg_mem_src(info, input.Bytes.data(), static_cast<unsigned long>(input.Bytes.size()));
    return;
  }
  TStreamSource& source = d.Source;
  source.Stream = input.Stream;
  source.Block = d.Block.get();
  source.Manager.init_source = NoSourceWork;
  source.Manager.fill_input_buffer = FillFromStream;
  source.Manager.skip_input_data = SkipInStream;
  source.Manager.resync_to_restart = jpeg_resync_to_restart;
  source.Manager.term_source = NoSourceWork;
  source.Manager.next_input_byte = nullptr;
  source.Manager.bytes_in_buffer = 0;
  info->src = &source.Manager;
}

// What libjpeg keeps of a picture besides the rows it hands out. A file of several scans
// (progressive, or a component a scan) is held whole as coefficients: 2 bytes a sample of
// every component, padded to whole blocks and sampling units. Besides, a few dozen sample
// rows of each component for the inverse transform and the upsampling, and small tables.
int64_t MemoryForPicture(j_decompress_ptr info) {
  int64_t coefficients = 0;
  if (jpeg_has_multiple_scans(info)) {
    for (int c = 0; c < info->num_components; ++c) {
      const jpeg_component_info& component = info->comp_info[c];
      const int64_t across = (int64_t{component.width_in_blocks} + component.h_samp_factor - 1) /
                             component.h_samp_factor * component.h_samp_factor;
      const int64_t down = (int64_t{component.height_in_blocks} + component.v_samp_factor - 1) /
                           component.v_samp_factor * component.v_samp_factor;
      coefficients += across * down * int64_t{sizeof(JBLOCK)};
    }
  }
  constexpr int64_t kRowsPerComponent = 64, kTables = int64_t(1) << 20;
  const int64_t rows = kRowsPerComponent * (int64_t{info->image_width} + 64) * info->num_components;
  return coefficients + rows + kTables;
}

TRowsResult DecodeRows(TJpegDecompressor& d, const TJpegInput& input, int64_t maxPixels, const TRowSink& sink) {
  j_decompress_ptr info = &d.Info;
  if (__builtin_setjmp(d.Error.Jump)) return TRowsResult::Failed;
  jpeg_create_decompress(info);
  SetSource(d, input);
  jpeg_read_header(info, TRUE);
  if (info->image_width == 0 || info->image_height == 0) return TRowsResult::Failed;
  if (int64_t{info->image_width} * info->image_height > maxPixels) return TRowsResult::TooLarge;
  // Within the bound the picture gets what its components, sampling and scans need, all
  // in memory: libjpeg has no backing store to fall back on. Where long is 32 bits a
  // need past its range can only be given as 0, libjpeg's "no limit".
  const int64_t memory = MemoryForPicture(info);
  info->mem->max_memory_to_use = memory <= std::numeric_limits<long>::max() ? static_cast<long>(memory) : 0;

  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : sink.BytesPerPixel == 3 ? JCS_EXT_BGR : JCS_EXT_BGRA;
  if (sink.FillEdge > 0) {
    info->scale_num = 1;
    info->scale_denom = static_cast<unsigned>(JpegReductionFor(static_cast<int>(info->image_width),
                                                               static_cast<int>(info->image_height), sink.FillEdge));
  }
  jpeg_start_decompress(info);
  const TJpegRows out = sink.Begin(static_cast<int>(info->output_width), static_cast<int>(info->output_height));

  JSAMPARRAY cmykRow = cmyk ? (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                         info->output_width * 4, 1)
                            : nullptr;
  while (info->output_scanline < info->output_height) {
    uint8_t* row = out.First + static_cast<ptrdiff_t>(info->output_scanline) * out.RowBytes;
    if (cmyk) {
      jpeg_read_scanlines(info, cmykRow, 1);
      CmykToBgra(cmykRow[0], row, info->output_width, info->saw_Adobe_marker, sink.BytesPerPixel);
    } else {
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(info, rows, 1);
    }
  }
  jpeg_finish_decompress(info);
  return TRowsResult::Done;
}

void Decode(const TJpegInput& input, int64_t maxPixels, const TRowSink& sink) {
  if (!input.Stream && input.Bytes.empty()) throw EInvalidGraphic(kSInvalidImage);
  TJpegDecompressor decompressor;
  if (input.Stream) decompressor.Block = std::make_unique_for_overwrite<JOCTET[]>(kJpegStreamBlock);
  switch (DecodeRows(decompressor, input, maxPixels, sink)) {
    case TRowsResult::Done:
      return;
    case TRowsResult::TooLarge:
      throw EOutOfResources(kSImageTooLarge);
    case TRowsResult::Failed:
    default:
      if (!decompressor.Error.Message[0]) throw EInvalidGraphic(kSInvalidImage);
      throw EInvalidGraphic(FromUtf8(decompressor.Error.Message));
  }
}

}  // namespace

TPixelBuffer DecodeJpeg(std::span<const uint8_t> bytes, int64_t maxPixels) {
  TPixelBuffer pixels;
  Decode(TJpegInput{bytes}, maxPixels, TRowSink{4, [&pixels](int width, int height) {
                                      pixels.SetSize(width, height);
                                      return TJpegRows{pixels.ScanLine(0), ptrdiff_t(width) * 4};
                                    }});
  return pixels;
}

void DecodeJpegBgr(std::span<const uint8_t> bytes, const std::function<TJpegRows(int width, int height)>& begin,
                   int64_t maxPixels) {
  Decode(TJpegInput{bytes}, maxPixels, TRowSink{3, begin});
}

void DecodeJpegBgr(TStream& stream, const std::function<TJpegRows(int width, int height)>& begin,
                   int64_t maxPixels) {
  Decode(TJpegInput{{}, &stream}, maxPixels, TRowSink{3, begin});
}

void DecodeJpegBgrReduced(TStream& stream, int fillEdge, const std::function<TJpegRows(int width, int height)>& begin,
                          int64_t maxPixels) {
  Decode(TJpegInput{{}, &stream}, maxPixels, TRowSink{3, begin, std::max(fillEdge, 1)});
}

int JpegReductionFor(int width, int height, int fillEdge) {
  const int64_t longer = std::max(width, height);
  int reduction = 1;
  while (reduction < 8 && longer >= int64_t{fillEdge} * reduction * 2) reduction *= 2;
  return reduction;
}
