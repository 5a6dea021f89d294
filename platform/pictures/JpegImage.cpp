#include "platform/pictures/JpegImage.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/pictures/PictureData.h"

namespace {

// libjpeg's internal buffers (the coefficients of a progressive file) stay below this.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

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
  __builtin_longjmp(error->Jump, 1);
}

// A file that ends early is an error, not a picture padded with grey; other warnings
// (stray bytes between markers) leave the picture intact.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

struct TJpegDecompressor {
  jpeg_decompress_struct Info{};
  TJpegError Error{};

  TJpegDecompressor() {
    Info.err = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = ErrorExit;
    Error.Manager.emit_message = EmitMessage;
  }
  ~TJpegDecompressor() { jpeg_destroy_decompress(&Info); }
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;
};

// CMYK rows as libjpeg gives them: Adobe's files store the inks inverted.
void CmykToBgr(const JSAMPLE* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgr[0] = static_cast<uint8_t>(y * k / 255);
    bgr[1] = static_cast<uint8_t>(m * k / 255);
    bgr[2] = static_cast<uint8_t>(c * k / 255);
  }
}

// All libjpeg calls; false when libjpeg reported an error (the message is in d.Error).
bool DecodeRows(TJpegDecompressor& d, std::span<const uint8_t> bytes, TBitmap& bitmap) {
  j_decompress_ptr info = &d.Info;
  if (__builtin_setjmp(d.Error.Jump)) return false;
  jpeg_create_decompress(info);
  info->mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(info, TRUE);
  CheckPictureSize(info->image_width, info->image_height);

  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(info);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(static_cast<int>(info->output_width), static_cast<int>(info->output_height));

  JSAMPARRAY cmykRow = cmyk ? (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                         info->output_width * 4, 1)
                            : nullptr;
  while (info->output_scanline < info->output_height) {
    uint8_t* row = bitmap.ScanLine(static_cast<int>(info->output_scanline));
    if (cmyk) {
      jpeg_read_scanlines(info, cmykRow, 1);
      CmykToBgr(cmykRow[0], row, info->output_width, info->saw_Adobe_marker);
    } else {
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(info, rows, 1);
    }
  }
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

void TJPEGImage::Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) {
  if (bytes.empty()) throw EInvalidGraphic(kSInvalidImage);
  TJpegDecompressor decompressor;
  if (!DecodeRows(decompressor, bytes, bitmap)) throw EInvalidGraphic(FromUtf8(decompressor.Error.Message));
}
