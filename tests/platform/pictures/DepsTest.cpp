// The cross-built image libraries link statically and work under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Deps, PngRoundTripInMemoryAndTruncatedInput) {
  // Six RGBA pixels with alpha values 255, 128, 0, 255, 1 and 254, which must all come back
  // exactly.
  const Bytes rgba = {255, 0, 0, 255,  0, 255, 0, 128,  0, 0, 255, 0,
                      10, 20, 30, 255, 40, 50, 60, 1,   70, 80, 90, 254};
  png_image w{};
  w.version = PNG_IMAGE_VERSION;
  w.width = 3;
  w.height = 2;
  w.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // First asks for the encoded size, then encodes into a buffer of that size; the second call sets
  // size to the bytes written, which the resize keeps.
  ASSERT_TRUE(png_image_write_get_memory_size(w, size, 0, rgba.data(), 0, nullptr));
  Bytes file(size);
  ASSERT_TRUE(png_image_write_to_memory(&w, file.data(), &size, 0, rgba.data(), 0, nullptr));
  file.resize(size);
  // The file must start with the 8-byte PNG signature.
  ASSERT_EQ(0, std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8));

  png_image r{};
  r.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&r, file.data(), file.size())) << r.message;
  EXPECT_EQ(r.width, 3u);
  EXPECT_EQ(r.height, 2u);
  // The output format is chosen after the header is read, so the pixels come back as RGBA whatever
  // the file stores.
  r.format = PNG_FORMAT_RGBA;
  Bytes out(PNG_IMAGE_SIZE(r));
  ASSERT_TRUE(png_image_finish_read(&r, nullptr, out.data(), 0, nullptr)) << r.message;
  EXPECT_EQ(out, rgba);

  // Errors leave libpng through longjmp; that must come back as a failure, not a crash.
  Bytes cut(file.begin(), file.end() - 20);
  png_image t{};
  t.version = PNG_IMAGE_VERSION;
  // The cut file still opens because its header is intact; the failure comes only when the image
  // data runs out.
  ASSERT_TRUE(png_image_begin_read_from_memory(&t, cut.data(), cut.size())) << t.message;
  t.format = PNG_FORMAT_RGBA;
  Bytes sink(PNG_IMAGE_SIZE(t));
  // finish_read must return false and leave a non-empty message rather than end the process.
  EXPECT_FALSE(png_image_finish_read(&t, nullptr, sink.data(), 0, nullptr));
  EXPECT_NE(std::string(t.message), "");
  // Releases the reader state that the failed read left behind.
  png_image_free(&t);
}

// Read cursor over a byte vector, handed to giflib as user data.
struct Reader {
  const Bytes* data;
  size_t pos = 0;
};

// giflib read callback: copies up to n bytes from the current position, fewer near the end, and
// returns how many it copied, 0 once the data is used up.
int ReadGif(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<Reader*>(gif->UserData);
  size_t k = std::min<size_t>(n, r->data->size() - r->pos);
  std::memcpy(buf, r->data->data() + r->pos, k);
  r->pos += k;
  return static_cast<int>(k);
}

// Decodes a hand-made 2 x 2 GIF from memory and checks the screen size, palette, pixel indices and
// the control extension's disposal, delay and transparent index.
TEST(Deps, GifDecodesFrameAndControlExtensionFromMemory) {
  // 2x2, two colours, pixels 0 1 / 1 0; disposal 2, delay 10, transparent index 1.
  const Bytes file = {
      'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0,
      0xFF, 0, 0, 0, 0, 0xFF,                        // colour table: red, blue
      0x21, 0xF9, 4, 0x09, 10, 0, 1, 0,              // graphic control extension
      0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0,               // image descriptor
      2, 3, 0x44, 0x02, 0x05, 0,                     // LZW: clear 0 1 1 0 end
      0x3B};
  Reader reader{&file};
  int err = 0;
  // DGifOpen reads through ReadGif; when it returns null the reason is left in err.
  GifFileType* gif = DGifOpen(&reader, ReadGif, &err);
  ASSERT_NE(gif, nullptr) << GifErrorString(err);
  // DGifSlurp reads every image and extension into SavedImages.
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, 2);
  EXPECT_EQ(gif->SHeight, 2);
  ASSERT_EQ(gif->ImageCount, 1);
  ASSERT_NE(gif->SColorMap, nullptr);
  EXPECT_EQ(gif->SColorMap->Colors[1].Blue, 0xFF);
  const GifByteType* px = gif->SavedImages[0].RasterBits;
  EXPECT_EQ(Bytes(px, px + 4), (Bytes{0, 1, 1, 0}));
  GraphicsControlBlock gcb{};
  // Turns the extension block saved with image 0 into a GraphicsControlBlock.
  ASSERT_EQ(DGifSavedExtensionToGCB(gif, 0, &gcb), GIF_OK);
  EXPECT_EQ(gcb.DisposalMode, DISPOSE_BACKGROUND);
  EXPECT_EQ(gcb.DelayTime, 10);
  EXPECT_EQ(gcb.TransparentColor, 1);
  EXPECT_EQ(DGifCloseFile(gif, &err), GIF_OK);
}

// Encodes a 16 x 8 two-colour image to memory with libjpeg, decodes it again and checks the
// colours within a tolerance, as JPEG is lossy.
TEST(Deps, JpegCompressesAndDecompressesInMemory) {
  // 16x8: red left half, blue right half.
  const int w = 16, h = 8;
  // Zero-filled, so the green channel stays 0 everywhere.
  Bytes rgb(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(y * w + x) * 3];
      p[0] = x < w / 2 ? 255 : 0;
      p[2] = x < w / 2 ? 0 : 255;
    }

  jpeg_error_mgr jerr;
  jpeg_compress_struct c;
  // The error manager is attached before jpeg_create_compress; the same one serves the
  // decompressor below.
  c.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  // libjpeg allocates the output buffer; mem and memSize are valid after jpeg_finish_compress, and
  // mem is released with free.
  jpeg_mem_dest(&c, &mem, &memSize);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[c.next_scanline * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes file(mem, mem + memSize);
  std::free(mem);
  ASSERT_GT(file.size(), 100u);

  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), file.size());
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  // Asks for RGB output whatever colour space the file stores.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  EXPECT_EQ(d.output_width, unsigned(w));
  EXPECT_EQ(d.output_height, unsigned(h));
  ASSERT_EQ(d.output_components, 3);
  Bytes out(w * h * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &out[d.output_scanline * w * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);

  // Samples row 4 at two columns in each half, away from the colour edge at x = 8.
  for (int x : {1, 5, 10, 14}) {
    const uint8_t* p = &out[(4 * w + x) * 3];
    SCOPED_TRACE(x);
    // A tolerance of 24 per channel allows for the loss at quality 95.
    EXPECT_NEAR(p[0], x < w / 2 ? 255 : 0, 24);
    EXPECT_NEAR(p[1], 0, 24);
    EXPECT_NEAR(p[2], x < w / 2 ? 0 : 255, 24);
  }
}

// An OpenJPEG stream over a growable buffer, for both directions.
struct OpjBuffer {
  // Bytes written or to be read; pos is the single cursor that all four callbacks move.
  Bytes data;
  size_t pos = 0;
};

// Read callback: copies up to n bytes from pos; at or past the end it returns (OPJ_SIZE_T)-1,
// OpenJPEG's end-of-stream value.
OPJ_SIZE_T OpjRead(void* buf, OPJ_SIZE_T n, void* user) {
  auto* b = static_cast<OpjBuffer*>(user);
  if (b->pos >= b->data.size()) return static_cast<OPJ_SIZE_T>(-1);
  n = std::min<OPJ_SIZE_T>(n, b->data.size() - b->pos);
  std::memcpy(buf, b->data.data() + b->pos, n);
  b->pos += n;
  return n;
}

// Write callback: grows the buffer when the write reaches past its end, then copies at pos.
OPJ_SIZE_T OpjWrite(void* buf, OPJ_SIZE_T n, void* user) {
  auto* b = static_cast<OpjBuffer*>(user);
  if (b->data.size() < b->pos + n) b->data.resize(b->pos + n);
  std::memcpy(b->data.data() + b->pos, buf, n);
  b->pos += n;
  return n;
}

// Skip callback: moves pos by n without touching the buffer.
OPJ_OFF_T OpjSkip(OPJ_OFF_T n, void* user) {
  static_cast<OpjBuffer*>(user)->pos += n;
  return n;
}

// Seek callback: sets pos to the absolute offset n.
OPJ_BOOL OpjSeek(OPJ_OFF_T n, void* user) {
  static_cast<OpjBuffer*>(user)->pos = static_cast<size_t>(n);
  return OPJ_TRUE;
}

// Makes an input or output stream over the buffer; the declared length is the buffer's size at the
// time of the call, so an input stream must be made after the file is written.
opj_stream_t* OpjStream(OpjBuffer& b, bool input) {
  opj_stream_t* s = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input);
  opj_stream_set_user_data(s, &b, nullptr);
  opj_stream_set_user_data_length(s, b.data.size());
  opj_stream_set_read_function(s, OpjRead);
  opj_stream_set_write_function(s, OpjWrite);
  opj_stream_set_skip_function(s, OpjSkip);
  opj_stream_set_seek_function(s, OpjSeek);
  return s;
}

// Encodes a 16 x 16 grey image as JP2 in memory with default parameters and decodes it back; the
// test expects the samples to match exactly.
TEST(Deps, OpenJpegLosslessJp2RoundTripInMemory) {
  // The linked library must report a 2.x version.
  EXPECT_EQ(std::string(opj_version()).substr(0, 2), "2.");
  const int w = 16, h = 16;
  opj_image_cmptparm_t cp{};
  cp.dx = cp.dy = 1;
  cp.w = w;
  cp.h = h;
  cp.prec = 8;
  opj_image_t* image = opj_image_create(1, &cp, OPJ_CLRSPC_GRAY);
  ASSERT_NE(image, nullptr);
  image->x1 = w;
  image->y1 = h;
  std::vector<OPJ_INT32> pixels(w * h);
  // A ramp of step 7 wrapping at 256: sample 40 is 280 % 256 = 24.
  for (int i = 0; i < w * h; ++i) pixels[i] = (i * 7) % 256;
  // The encoder may take over the image's buffers, so compare against a copy.
  std::copy(pixels.begin(), pixels.end(), image->comps[0].data);

  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.numresolution = 3;
  OpjBuffer file;
  opj_codec_t* enc = opj_create_compress(OPJ_CODEC_JP2);
  ASSERT_TRUE(opj_setup_encoder(enc, &params, image));
  opj_stream_t* out = OpjStream(file, false);
  ASSERT_TRUE(opj_start_compress(enc, image, out));
  ASSERT_TRUE(opj_encode(enc, out));
  ASSERT_TRUE(opj_end_compress(enc, out));
  opj_stream_destroy(out);
  opj_destroy_codec(enc);
  ASSERT_GT(file.data.size(), 12u);
  // A JP2 file starts with the signature box, whose type follows its 4-byte length.
  EXPECT_EQ(0, std::memcmp(file.data.data() + 4, "jP  ", 4));

  // Rewinds the shared buffer so decoding starts at the first byte.
  file.pos = 0;
  opj_dparameters_t dparams;
  opj_set_default_decoder_parameters(&dparams);
  opj_codec_t* dec = opj_create_decompress(OPJ_CODEC_JP2);
  ASSERT_TRUE(opj_setup_decoder(dec, &dparams));
  opj_stream_t* in = OpjStream(file, true);
  opj_image_t* got = nullptr;
  // Reading the header allocates the output image, freed below with opj_image_destroy.
  ASSERT_TRUE(opj_read_header(in, dec, &got));
  ASSERT_TRUE(opj_decode(dec, in, got));
  ASSERT_TRUE(opj_end_decompress(dec, in));
  ASSERT_EQ(got->numcomps, 1u);
  ASSERT_EQ(got->comps[0].w, unsigned(w));
  ASSERT_EQ(got->comps[0].h, unsigned(h));
  // Compares against the copy kept in pixels, not the encoder's image.
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), got->comps[0].data));
  opj_image_destroy(got);
  opj_stream_destroy(in);
  opj_destroy_codec(dec);
  // The source image is kept until after the comparison and freed last.
  opj_image_destroy(image);
}

}  // namespace
