/*
 * Builds JPEG and JPEG 2000 test files in memory from a pixel function that gives an RGB colour
 * for each (x, y). EncodeJpeg feeds libjpeg one scanline at a time and can choose grey, CMYK,
 * progressive output, one scan per component and the first component's sampling. EncodeJp2 fills
 * OpenJPEG image components, sampling all but the first every chromaStep pixels, and encodes
 * losslessly through a stream whose three callbacks share a growable TSink buffer. Both return the
 * finished bytes after releasing the library objects they created.
 */
#include "tests/platform/pictures/CodecFixtures.h"

#include <cstdio>
#include <jpeglib.h>
#include <openjpeg.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace fixtures {

// Splits at integer halves: with width 5, columns 0 and 1 are left and 2 to 4 are right; the top
// half is red then green, the bottom half blue then white.
TRgb Quadrants(int x, int y, int width, int height) {
  const bool right = x >= width / 2, bottom = y >= height / 2;
  if (!bottom) return right ? kGreen : kRed;
  return right ? kWhite : kBlue;
}

// ---------------------------------------------------------------------------
// JPEG

TBytes EncodeJpeg(int width, int height, const TPixelFunction& pixel, TJpegKind kind, const TJpegLayout& layout) {
  // Zero-initialised structs; the error manager is attached before jpeg_create_compress, as
  // libjpeg requires.
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and fills in buffer and size when compression finishes;
  // the bytes are copied out and the buffer released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  // Colour and Progressive both encode RGB through the default branch; progression is switched on
  // further down.
  switch (kind) {
    case TJpegKind::Grey:
      info.input_components = 1;
      info.in_color_space = JCS_GRAYSCALE;
      break;
    case TJpegKind::Cmyk:
      info.input_components = 4;
      info.in_color_space = JCS_CMYK;
      break;
    default:
      info.input_components = 3;
      info.in_color_space = JCS_RGB;
  }
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it, and it
  // resets the other settings, so quality, sampling and scans must come after it.
  jpeg_set_defaults(&info);
  // Quality 100 with baseline-compatible quantisation tables.
  jpeg_set_quality(&info, 100, TRUE);
  // Sampling is overridden only when both factors are given; the other components keep the
  // defaults.
  if (layout.LumaH > 0 && layout.LumaV > 0) {
    info.comp_info[0].h_samp_factor = layout.LumaH;
    info.comp_info[0].v_samp_factor = layout.LumaV;
  }
  if (kind == TJpegKind::Progressive || layout.Progressive) jpeg_simple_progression(&info);
  // Each scan covers one component over the full spectrum, coefficients 0 to 63, with the
  // successive-approximation fields left at zero.
  jpeg_scan_info scans[MAX_COMPONENTS]{};
  if (layout.ScanPerComponent) {
    for (int i = 0; i < info.num_components; ++i) {
      scans[i].comps_in_scan = 1;
      scans[i].component_index[0] = i;
      scans[i].Se = DCTSIZE2 - 1;
    }
    // Set after jpeg_simple_progression, so when both are asked for, this one-scan-per-component
    // script replaces the progressive one.
    info.scan_info = scans;
    info.num_scans = info.num_components;
  }
  jpeg_start_compress(&info, TRUE);
  // One row of width x components samples, refilled for every scanline.
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * info.input_components);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      const TRgb c = pixel(x, y);
      JSAMPLE* p = row.data() + static_cast<size_t>(x) * info.input_components;
      if (kind == TJpegKind::Grey) {
        // A grey file takes the red channel.
        p[0] = c.R;
      } else if (kind == TJpegKind::Cmyk) {
        // Adobe's inverted inks: with black at its inverted 255, the bytes are R, G, B.
        p[0] = c.R;
        p[1] = c.G;
        p[2] = c.B;
        p[3] = 255;
      } else {
        p[0] = c.R;
        p[1] = c.G;
        p[2] = c.B;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Copied first, since the bytes must outlive jpeg_destroy_compress and the free below.
  TBytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

// ---------------------------------------------------------------------------
// JPEG 2000

namespace {

// Output buffer and current position for OpenJPEG's write, skip and seek callbacks, which all move
// the same position.
struct TSink {
  TBytes Bytes;
  size_t Position = 0;
};

// Grows the buffer to cover the write, copies at the position and advances it; the full count is
// always reported as written.
OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  if (sink->Bytes.size() < sink->Position + count) sink->Bytes.resize(sink->Position + count);
  std::memcpy(sink->Bytes.data() + sink->Position, buffer, count);
  sink->Position += count;
  return count;
}

// Moves forward by count and zero-extends the buffer so the new position lies inside it.
OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  sink->Position += count;
  if (sink->Bytes.size() < sink->Position) sink->Bytes.resize(sink->Position);
  return count;
}

// Jumps to an absolute position, growing the buffer when that lies past its end.
OPJ_BOOL SeekSink(OPJ_OFF_T position, void* user) {
  auto* sink = static_cast<TSink*>(user);
  sink->Position = static_cast<size_t>(position);
  if (sink->Bytes.size() < sink->Position) sink->Bytes.resize(sink->Position);
  return OPJ_TRUE;
}

}  // namespace

TBytes EncodeJp2(int width, int height, const TPixelFunction& pixel, int components, int chromaStep) {
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  parameters.numresolution = 3;

  std::vector<opj_image_cmptparm_t> parts(components);
  for (int i = 0; i < components; ++i) {
    // The first component is full size; the others step by chromaStep in both directions.
    const int step = i == 0 ? 1 : chromaStep;
    parts[i] = opj_image_cmptparm_t{};
    parts[i].dx = parts[i].dy = step;
    // Rounds up: width 5 with step 2 gives 3 samples, at x = 0, 2 and 4.
    parts[i].w = (width + step - 1) / step;
    parts[i].h = (height + step - 1) / step;
    parts[i].prec = 8;
  }
  opj_image_t* image =
      opj_image_create(components, parts.data(), components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  // The image extent is the full pixel size; each component covers it at its own step.
  image->x1 = width;
  image->y1 = height;
  for (int i = 0; i < components; ++i) {
    const opj_image_comp_t& comp = image->comps[i];
    for (OPJ_UINT32 y = 0; y < comp.h; ++y)
      for (OPJ_UINT32 x = 0; x < comp.w; ++x) {
        // Component sample (x, y) stands for image pixel (x * dx, y * dy), so a subsampled
        // component takes the colour of the top-left pixel of each block.
        const TRgb c = pixel(static_cast<int>(x * comp.dx), static_cast<int>(y * comp.dy));
        // Component i takes channel i, so a single component holds the red channel.
        const int channel[3] = {c.R, c.G, c.B};
        comp.data[y * comp.w + x] = channel[i];
      }
  }

  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
  TSink sink;
  // OPJ_FALSE makes an output stream; no free function is given, so the stream never releases the
  // sink.
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, WriteSink);
  opj_stream_set_skip_function(stream, SkipSink);
  opj_stream_set_seek_function(stream, SeekSink);
  // Each step runs only if the one before it succeeded.
  const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  // Thrown only after the stream, codec and image have been destroyed.
  if (!ok) throw std::runtime_error("OpenJPEG could not encode the fixture");
  return sink.Bytes;
}

}  // namespace fixtures
