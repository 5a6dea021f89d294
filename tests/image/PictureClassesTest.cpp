/*
 * Tests the picture classes: how the registry maps formats and extensions to classes, how each
 * raster format decodes to its size and colours, how alpha is handled in PNG and BMP, how
 * metafiles are sized and played, and how decoders respond to truncated, corrupted and oversized
 * input. The test data comes from fixture encoders that draw a 32 x 32 quadrant pattern. Each test
 * draws the decoded picture onto a 24-bit bitmap filled with a known background and then reads
 * back probe pixels. Lossy formats are compared within a per-channel tolerance. The damage tests
 * check that every failed load throws and leaves the picture empty.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdImageViewUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/pictures/GdiPlusImage.h"
#include "platform/pictures/GifImage.h"
#include "platform/pictures/Jp2Image.h"
#include "platform/pictures/JpegImage.h"
#include "platform/pictures/Metafile.h"
#include "platform/pictures/Picture.h"
#include "platform/pictures/PictureRegistry.h"
#include "platform/pictures/RasterImage.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/graphics/PngTestBytes.h"

using namespace fixtures;

namespace {

// Every raster fixture is this size, so the probes below and the width checks all rely on it.
constexpr int kW = 32, kH = 32;

// Binds the quadrant generator to kW x kH so it fits the (x, y) -> colour shape the encoders take.
TRgb Q(int x, int y) { return Quadrants(x, y, kW, kH); }

// Probe points in the middle of each quadrant, away from the edges JPEG blurs.
struct TProbe {
  int X, Y;
  TRgb Colour;
};
// The quadrants are red at top left, green at top right, blue at bottom left and white at bottom
// right; each probe is 8 pixels in from its quadrant's edges.
const TProbe kQuadrantProbes[] = {{8, 8, kRed}, {24, 8, kGreen}, {8, 24, kBlue}, {24, 24, kWhite}};

TBytes GifOfQuadrants() { return QuadrantGif(kW, kH); }

// One raster format under test: the code DetectImageFormat should return, the class a load should
// produce, and a maker for the file's bytes.
struct TFormatCase {
  const char* Name;
  ImageFormatCode Format;
  std::type_index Type;
  std::function<TBytes()> Make;
  int Tolerance;  // per channel, for the lossy formats
};

// JPEG comes in baseline, progressive and CMYK variants, and JPEG 2000 also comes as a subsampled
// file, so one format code can map to several cases. Only the JPEG cases allow a nonzero
// tolerance.
std::vector<TFormatCase> RasterCases() {
  return {
      {"BMP", ifBmp, typeid(TBitmap), [] { return EncodeBmp(kW, kH, Q); }, 0},
      {"GIF", ifGif, typeid(TGIFImage), GifOfQuadrants, 0},
      {"JPEG", ifJpeg, typeid(TJPEGImage), [] { return EncodeJpeg(kW, kH, Q); }, 8},
      {"JPEG progressive", ifJpeg, typeid(TJPEGImage),
       [] { return EncodeJpeg(kW, kH, Q, TJpegKind::Progressive); }, 8},
      {"JPEG CMYK", ifJpeg, typeid(TJPEGImage), [] { return EncodeJpeg(kW, kH, Q, TJpegKind::Cmyk); }, 8},
      {"JPEG 2000", ifJp2, typeid(TJP2Image), [] { return EncodeJp2(kW, kH, Q); }, 0},
      {"JPEG 2000 subsampled", ifJp2, typeid(TJP2Image), [] { return EncodeJp2(kW, kH, Q, 3, 2); }, 0},
      {"PNG", ifPng, typeid(TSynPicture), [] { return EncodePng(kW, kH, Q, [](int, int) { return 255; }); }, 0},
      {"TIFF", ifTiff, typeid(TTiffImage), [] { return EncodeGdiPlus(kW, kH, Q, L"image/tiff"); }, 0},
  };
}

// The picture drawn at its own size onto a grey 24-bit bitmap.
std::unique_ptr<TBitmap> Drawn(const TGraphic& graphic, TColor background = clGray) {
  // The background is filled first, so any pixel the graphic leaves untouched or only partly
  // covers keeps the background colour; the alpha tests depend on this.
  auto bitmap = std::make_unique<TBitmap>(graphic.Width(), graphic.Height(), pf24bit);
  bitmap->Canvas().Brush().SetColor(background);
  bitmap->Canvas().FillRect(Rect(0, 0, graphic.Width(), graphic.Height()));
  bitmap->Canvas().Draw(0, 0, graphic);
  return bitmap;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry

TEST(PictureRegistryTest, FindsTheClassOfEveryPlatformFormat) {
  TPictureRegistry registry;
  // EMF and WMF share a single class, so two formats resolve to TMetafile.
  const std::pair<ImageFormatCode, std::type_index> table[] = {
      {ifBmp, typeid(TBitmap)},      {ifGif, typeid(TGIFImage)},   {ifJpeg, typeid(TJPEGImage)},
      {ifJp2, typeid(TJP2Image)},    {ifPng, typeid(TSynPicture)}, {ifTiff, typeid(TTiffImage)},
      {ifEmf, typeid(TMetafile)},    {ifWmf, typeid(TMetafile)},
  };
  for (const auto& [format, type] : table) {
    SCOPED_TRACE(format);
    auto found = registry.FindByFormat(format);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Type, type);
    // Creation must yield an empty instance of exactly the registered class, not a subclass.
    std::unique_ptr<TGraphic> created = registry.CreateByFormat(format);
    EXPECT_EQ(std::type_index(typeid(*created)), type);
    EXPECT_TRUE(created->Empty());
  }
  // None of these formats is registered by default, so lookup returns nothing and creation throws.
  for (ImageFormatCode format : {ifAni, ifCur, ifIco, ifUnknown}) {
    EXPECT_FALSE(registry.FindByFormat(format));
    EXPECT_THROW(registry.CreateByFormat(format), EInvalidGraphic);
  }
}

TEST(PictureRegistryTest, ExtensionsMatchWithoutCaseOrDot) {
  TPictureRegistry registry;
  // The table mixes upper case, mixed case and a leading dot; each spelling must resolve the same
  // way as the plain lowercase extension.
  const std::pair<const char16_t*, std::type_index> table[] = {
      {u"JPG", typeid(TJPEGImage)},  {u".jpeg", typeid(TJPEGImage)}, {u"Tif", typeid(TTiffImage)},
      {u"tiff", typeid(TTiffImage)}, {u"WMF", typeid(TMetafile)},    {u"gif", typeid(TGIFImage)},
  };
  for (const auto& [extension, type] : table) {
    auto found = registry.FindByExtension(extension);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Type, type);
  }
  EXPECT_FALSE(registry.FindByExtension(u"txt"));
}

namespace {
class TAniStandIn : public TBitmap {};
class TCurStandIn : public TBitmap {};
}  // namespace

TEST(PictureRegistryTest, StartUpAddsAniThenCurAndShutDownRemovesThem) {
  TPictureRegistry registry;
  // One class can claim several format codes: the second registration takes both ifCur and ifIco.
  registry.RegisterFileFormat<TAniStandIn>(u"ani", u"Animation Pointer", {ifAni});
  registry.RegisterFileFormat<TCurStandIn>(u"cur", u"Static Pointer", {ifCur, ifIco});

  EXPECT_EQ(registry.FindByExtension(u"ANI")->Description, u"Animation Pointer");
  EXPECT_EQ(registry.FindByFormat(ifAni)->Type, std::type_index(typeid(TAniStandIn)));
  EXPECT_EQ(registry.FindByFormat(ifIco)->Type, std::type_index(typeid(TCurStandIn)));
  EXPECT_EQ(std::type_index(typeid(*registry.CreateByFormat(ifCur))), std::type_index(typeid(TCurStandIn)));
  // Registrations are appended in order, so the last two entries must be ani and then cur.
  const auto classes = registry.Classes();
  EXPECT_EQ(classes[classes.size() - 2].Extension, u"ani");
  EXPECT_EQ(classes.back().Extension, u"cur");

  // Unregistering by class removes every format and extension that class claimed, and leaves the
  // built-in entries untouched.
  registry.UnregisterGraphicClass<TCurStandIn>();
  registry.UnregisterGraphicClass<TAniStandIn>();
  EXPECT_FALSE(registry.FindByFormat(ifAni));
  EXPECT_FALSE(registry.FindByExtension(u"cur"));
  EXPECT_TRUE(registry.FindByFormat(ifBmp));
}

TEST(PictureRegistryTest, ALaterRegistrationWinsUntilItIsRemoved) {
  TPictureRegistry registry;
  // Registering bmp again shadows the built-in TBitmap entry for both the format and the
  // extension.
  registry.RegisterFileFormat<TAniStandIn>(u"bmp", u"Other bitmaps", {ifBmp});
  EXPECT_EQ(registry.FindByFormat(ifBmp)->Type, std::type_index(typeid(TAniStandIn)));
  EXPECT_EQ(registry.FindByExtension(u"bmp")->Description, u"Other bitmaps");
  // Once the newer entry is removed, lookup falls back to the earlier TBitmap registration.
  registry.UnregisterGraphicClass<TAniStandIn>();
  EXPECT_EQ(registry.FindByFormat(ifBmp)->Type, std::type_index(typeid(TBitmap)));
}

// ---------------------------------------------------------------------------
// Decoding: size and colours of every raster format

TEST(PictureClassesTest, EachFormatDecodesToItsSizeAndColours) {
  for (const TFormatCase& c : RasterCases()) {
    SCOPED_TRACE(c.Name);
    TPicture picture;
    // Detection runs on the same stream that is then loaded, so the load must not depend on where
    // detection left the stream position.
    auto stream = StreamOf(c.Make());
    EXPECT_EQ(DetectImageFormat(*stream), c.Format);
    picture.LoadFromStream(*stream, c.Format);
    ASSERT_TRUE(picture.Graphic());
    EXPECT_EQ(std::type_index(typeid(*picture.Graphic())), c.Type);
    EXPECT_EQ(picture.Width(), kW);
    EXPECT_EQ(picture.Height(), kH);
    // Probes are read from a redrawn copy rather than the graphic itself, so each class is checked
    // through its own Draw.
    auto drawn = Drawn(*picture.Graphic());
    for (const TProbe& probe : kQuadrantProbes) {
      const TRgb got = PixelOf(*drawn, probe.X, probe.Y);
      EXPECT_TRUE(Near(got, probe.Colour, c.Tolerance))
          << "at " << probe.X << "," << probe.Y << ": " << int(got.R) << " " << int(got.G) << " " << int(got.B);
    }
  }
}

TEST(PictureClassesTest, GreyJpegAndGreyJpeg2000GiveGreyPixels) {
  // Only the red channel rises, by 8 per column, which gives 0 at x 0 and 248 at x 31; a grey
  // encoder keeps one channel, and the test expects that value repeated in R, G and B.
  auto ramp = [](int x, int) { return TRgb{static_cast<uint8_t>(x * 8), 0, 0}; };
  TJPEGImage jpeg;
  LoadInto(jpeg, EncodeJpeg(kW, kH, ramp, TJpegKind::Grey));
  TJP2Image jp2;
  LoadInto(jp2, EncodeJp2(kW, kH, ramp, 1));
  // JPEG is lossy, so it may be off by up to 3 per channel; JPEG 2000 must match exactly.
  for (int x : {0, 12, 31}) {
    const uint8_t v = static_cast<uint8_t>(x * 8);
    EXPECT_TRUE(Near(PixelOf(jpeg.Bitmap(), x, 5), TRgb{v, v, v}, 3)) << x;
    EXPECT_EQ(PixelOf(jp2.Bitmap(), x, 5), (TRgb{v, v, v})) << x;
  }
}

TEST(PictureClassesTest, PngAlphaBlendsOverTheCanvasAndIsKeptForCopies) {
  // Left half opaque red, right half fully transparent.
  TSynPicture png;
  // The alpha function gives 255 for x below 16 and 0 from there on, so drawing over blue gives
  // red at x 4 and blue at x 28.
  LoadInto(png, EncodePng(kW, kH, [](int, int) { return kRed; }, [](int x, int) { return x < kW / 2 ? 255 : 0; }));
  EXPECT_TRUE(png.Transparent());
  auto drawn = Drawn(png, clBlue);
  EXPECT_EQ(PixelOf(*drawn, 4, 4), kRed);
  EXPECT_EQ(PixelOf(*drawn, 28, 4), kBlue);

  // Placing the PNG in a holder must keep both its class and its transparency.
  TPicture holder;
  holder.SetGraphic(&png);
  ASSERT_EQ(std::type_index(typeid(*holder.Graphic())), std::type_index(typeid(TSynPicture)));
  EXPECT_TRUE(holder.Graphic()->Transparent());
  EXPECT_EQ(PixelOf(*Drawn(*holder.Graphic(), clBlue), 28, 4), kBlue);

  // Assigning to a TBitmap makes a 32-bit copy. In each row, byte 4*x + 3 is pixel x's alpha: 0 at
  // x 28 and 255 at x 4.
  TBitmap copy;
  copy.Assign(png);
  EXPECT_EQ(copy.PixelFormat(), pf32bit);
  EXPECT_EQ(copy.ScanLine(4)[4 * 28 + 3], 0);
  EXPECT_EQ(copy.ScanLine(4)[4 * 4 + 3], 255);
}

// A 3 x 1 BMP of red pixels of alpha 0, 128 and 255 (or alpha as given), 32 bits a
// pixel under a header of headerSize bytes; with bit fields the masks are in the header
// (after a 40-byte one).
TBytes RedBmp32(uint32_t headerSize, bool bitFields, uint32_t alphaMask, std::array<uint8_t, 3> alphas = {0, 128, 255}) {
  // With bit fields and a plain 40-byte header, the three colour masks follow the header as 12
  // more bytes; larger headers hold the masks inside themselves.
  const uint32_t masksAfter = bitFields && headerSize == 40 ? 12 : 0;
  // The pixel data starts after the 14-byte file header, the info header and any trailing masks;
  // three 4-byte pixels make 12 bytes. For example, 40 bytes with bit fields gives offset 66, and
  // 124 bytes gives 138.
  const uint32_t offset = 14 + headerSize + masksAfter, pixelBytes = 12;
  TBytes b = {'B', 'M'};
  auto le = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // File header: total size, two reserved words, then the pixel offset.
  le(offset + pixelBytes, 4), le(0, 4), le(offset, 4);
  // Info header: 3 x 1 pixels, 1 plane, 32 bits per pixel, compression 3 for bit fields or 0 for
  // none, then the image size.
  le(headerSize, 4), le(3, 4), le(1, 4), le(1, 2), le(32, 2), le(bitFields ? 3 : 0, 4), le(pixelBytes, 4);
  le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
  // The red, green and blue masks sit at header bytes 40 to 51, so they are written only when the
  // header reaches that far or masksAfter asks for them.
  if (headerSize > 40 || masksAfter) le(0x00FF0000, 4), le(0x0000FF00, 4), le(0x000000FF, 4);
  // The alpha mask is header bytes 52 to 55, which only a header of 56 bytes or more has.
  if (headerSize > 52) le(alphaMask, 4);
  // The resize pads the rest of a V4 or V5 header with zeros, so its remaining fields read as
  // zero.
  b.resize(offset);
  // Each pixel is stored blue, green, red, alpha, so every pixel is pure red carrying the given
  // alpha.
  for (uint8_t a : alphas) b.insert(b.end(), {0, 0, 255, a});
  return b;
}

TEST(PictureClassesTest, BmpAlphaBlendsWhereTheHeaderDeclaresIt) {
  // Red 255 at alpha 128 over blue 255 gives about 255*128/255 = 128 red and 255*127/255 = 127
  // blue.
  const TRgb half{128, 0, 127};  // red at alpha 128 over blue
  // Alpha is applied only when the header can carry it (V4 and V5, or bit fields with an alpha
  // mask). A plain 40-byte header, a zero alpha mask, all-zero alpha or all-255 alpha must all
  // draw as solid red.
  const TRgb blended[] = {kBlue, half, kRed}, opaque[] = {kRed, kRed, kRed};
  const struct {
    const char* Name;
    TBytes File;
    const TRgb* Expected;
  } cases[] = {
      {"V5 header", RedBmp32(124, false, 0), blended},
      {"V4 header", RedBmp32(108, false, 0), blended},
      {"bit fields with an alpha mask", RedBmp32(56, true, 0xFF000000), blended},
      {"V5 bit fields with an alpha mask", RedBmp32(124, true, 0xFF000000), blended},
      {"bit fields without an alpha mask", RedBmp32(124, true, 0), opaque},
      {"bit fields after a 40-byte header", RedBmp32(40, true, 0), opaque},
      {"40-byte header", RedBmp32(40, false, 0), opaque},
      {"alpha all 0", RedBmp32(124, false, 0, {0, 0, 0}), opaque},
      {"alpha all opaque", RedBmp32(124, false, 0, {255, 255, 255}), opaque},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap bmp;
    LoadInto(bmp, c.File);
    ASSERT_EQ(bmp.Width(), 3);
    auto drawn = Drawn(bmp, clBlue);
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(Near(PixelOf(*drawn, x, 0), c.Expected[x], 2)) << x;

    // Scaled, and through the flattening the views use.
    TBitmap wide(6, 2, pf24bit);
    // The scaled case fills blue first so that blending has something to show through.
    wide.Canvas().Brush().SetColor(clBlue);
    wide.Canvas().FillRect(Rect(0, 0, 6, 2));
    wide.Canvas().StretchDraw(Rect(0, 0, 6, 2), bmp);
    // At twice the size, source pixel x covers target columns 2x and 2x+1; sampling column 2x+1 of
    // row 1 stays inside that block.
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(Near(PixelOf(wide, 2 * x + 1, 1), c.Expected[x], 2)) << x;
    TBitmap flat;
    // DrawOnBackground is the flattening path the views use, and it must agree with a direct draw.
    DrawOnBackground(bmp, flat, clBlue);
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(Near(PixelOf(flat, x, 0), c.Expected[x], 2)) << x;

    // A copy keeps the alpha; at 24 bits there is none.
    TBitmap copy;
    copy.Assign(bmp);
    // The copy keeps the alpha format, and converting it to 24 bits must drop that format to
    // afIgnored.
    EXPECT_EQ(copy.AlphaFormat(), bmp.AlphaFormat());
    copy.SetPixelFormat(pf24bit);
    EXPECT_EQ(copy.AlphaFormat(), afIgnored);
  }
}

TEST(PictureClassesTest, GdiPlusPictureStretchesAndTakesOtherPictures) {
  TJP2Image jp2;
  LoadInto(jp2, EncodeJp2(kW, kH, Q));
  TSynPicture picture;
  // Assigning from a different class goes through pixels, so the result is opaque and has the same
  // size.
  picture.Assign(jp2);  // as the thumbnailer does
  EXPECT_EQ(picture.Width(), kW);
  EXPECT_FALSE(picture.Transparent());
  EXPECT_EQ(PixelOf(*Drawn(picture), 24, 24), kWhite);

  // Scaled to 64 x 64, each quadrant becomes 32 x 32; the probes at 10 and 54 lie well inside
  // their quadrants.
  TBitmap target(64, 64, pf24bit);
  target.Canvas().StretchDraw(Rect(0, 0, 64, 64), picture);
  EXPECT_EQ(PixelOf(target, 10, 10), kRed);
  EXPECT_EQ(PixelOf(target, 54, 10), kGreen);
  EXPECT_EQ(PixelOf(target, 54, 54), kWhite);

  // Saved as BMP, it reads back as the same pixels.
  TMemoryStream saved;
  // This class saves as BMP whatever it was loaded from, so detection must report ifBmp.
  picture.SaveToStream(saved);
  saved.SetPosition(0);
  EXPECT_EQ(DetectImageFormat(saved), ifBmp);
  TSynPicture again;
  // The position is reset again because detection may have moved it.
  saved.SetPosition(0);
  again.LoadFromStream(saved);
  EXPECT_EQ(PixelOf(again.Bitmap(), 8, 24), kBlue);
}

TEST(PictureClassesTest, GdiPlusPictureDecodesTheThumbnailFormats) {
  // GDI+ has to decode these formats directly, not only the PNG it is registered for.
  const std::pair<const char*, std::function<TBytes()>> table[] = {
      {"BMP", [] { return EncodeBmp(kW, kH, Q); }},
      {"GIF", GifOfQuadrants},
      {"JPEG", [] { return EncodeJpeg(kW, kH, Q); }},
  };
  for (const auto& [name, make] : table) {
    SCOPED_TRACE(name);
    TSynPicture picture;
    LoadInto(picture, make());
    EXPECT_EQ(picture.Width(), kW);
    EXPECT_TRUE(Near(PixelOf(*Drawn(picture), 24, 8), kGreen, 8));
  }
}

TEST(PictureClassesTest, CopiesKeepTheClassAndThePixels) {
  for (const TFormatCase& c : RasterCases()) {
    SCOPED_TRACE(c.Name);
    TPicture original, copy;
    auto stream = StreamOf(c.Make());
    original.LoadFromStream(*stream, c.Format);
    // A holder copy must get its own graphic object of the same class, which the pointer
    // comparison below checks.
    copy.Assign(original);
    ASSERT_TRUE(copy.Graphic());
    EXPECT_NE(copy.Graphic(), original.Graphic());
    EXPECT_EQ(std::type_index(typeid(*copy.Graphic())), c.Type);
    EXPECT_TRUE(Near(PixelOf(*Drawn(*copy.Graphic()), 8, 24), kBlue, c.Tolerance));

    // Saving gives a file of the same format back.
    TMemoryStream saved;
    // Saving must write the original format, so a copied JPEG is not turned into a BMP.
    copy.Graphic()->SaveToStream(saved);
    EXPECT_EQ(DetectImageFormat(saved), c.Format);
  }
}

TEST(PictureClassesTest, PicturesOnlyShownKeepThePixelsButNoFile) {
  int checked = 0;
  for (const TFormatCase& c : RasterCases()) {
    // Each format comes from a fresh registry-created instance; only TRasterImage subclasses
    // support LoadForShowing, so the rest are skipped.
    auto picture = PictureRegistry().CreateByFormat(c.Format);
    auto* raster = dynamic_cast<TRasterImage*>(picture.get());
    if (!raster) continue;  // bitmaps and GIFs are their own pixels
    SCOPED_TRACE(c.Name);
    const TBytes file = c.Make();
    auto stream = StreamOf(file);
    // A picture loaded only for showing keeps its pixels but not the source bytes, so saving
    // afterwards writes nothing.
    raster->LoadForShowing(*stream);
    EXPECT_EQ(raster->Width(), kW);
    auto drawn = Drawn(*raster);
    for (const TProbe& probe : kQuadrantProbes)
      EXPECT_TRUE(Near(PixelOf(*drawn, probe.X, probe.Y), probe.Colour, c.Tolerance)) << probe.X << "," << probe.Y;
    TMemoryStream saved;
    raster->SaveToStream(saved);
    EXPECT_EQ(saved.Size(), 0);

    // A damaged file: the error, and the pixels shown before are gone.
    auto half = StreamOf(TBytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2)));
    // A failed load for showing must throw and also discard the picture already decoded in this
    // object.
    EXPECT_THROW(raster->LoadForShowing(*half), EInvalidGraphic);
    EXPECT_TRUE(raster->Empty());
    ++checked;
  }
  EXPECT_EQ(checked, 7);  // the JPEG, JPEG 2000, PNG and TIFF cases
}

TEST(PictureClassesTest, HolderBitmapAndChangeEvents) {
  TPicture picture;
  int changes = 0;
  // The counter records every change the holder reports.
  picture.OnChange = [&changes](TPicture&) { ++changes; };
  // The first call to Bitmap() creates a bitmap and counts as one change; a later call returns the
  // same object and raises no event.
  TBitmap& bitmap = picture.Bitmap();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(&picture.Bitmap(), &bitmap);
  // Resizing the bitmap directly still notifies the holder, so holders observe changes to the
  // graphic they own.
  bitmap.SetSize(3, 2);  // the held picture's own change reaches the holder
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(picture.Width(), 3);
  // Clearing the graphic counts as a change and leaves the holder empty, with no graphic object.
  picture.SetGraphic(nullptr);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(picture.Empty());
  EXPECT_FALSE(picture.Graphic());
}

TEST(PictureClassesTest, AFailedLoadLeavesTheHolderEmpty) {
  TPicture picture;
  // A picture is in place beforehand, so the test also shows that a failed load drops it rather
  // than keeping it.
  picture.Bitmap().SetSize(4, 4);
  auto stream = StreamOf(EncodeBmp(4, 4, Q));
  // BMP bytes loaded as JPEG must fail and leave no graphic behind.
  EXPECT_THROW(picture.LoadFromStream(*stream, ifJpeg), EInvalidGraphic);
  EXPECT_FALSE(picture.Graphic());
  EXPECT_THROW(picture.LoadFromStream(*stream, ifAni), EInvalidGraphic);  // no class registered
}

// ---------------------------------------------------------------------------
// Metafiles

TEST(MetafileTest, EmfTakesItsHeaderSizeAndPlaysIntoTheRectangle) {
  // 40 x 20 is the size the test expects the EMF to report.
  const TBytes bytes = MakeEmf(40, 20);
  TMetafile emf;
  LoadInto(emf, bytes);
  EXPECT_TRUE(emf.Enhanced());
  TImageInfo info;
  auto stream = StreamOf(bytes);
  ReadEmfInfo(*stream, info);
  EXPECT_EQ(emf.Width(), info.Width);
  EXPECT_EQ(emf.Height(), info.Height);
  // The size is derived from the header's physical frame, so a rounding difference of 1 is
  // allowed.
  EXPECT_NEAR(emf.Width(), 40, 1);
  EXPECT_NEAR(emf.Height(), 20, 1);

  // Played into a rectangle twice the size, the test expects red at the left and blue at the
  // right, so the picture scales to the rectangle it is drawn into.
  TBitmap target(80, 40, pf24bit);
  target.Canvas().StretchDraw(Rect(0, 0, 80, 40), emf);
  EXPECT_EQ(PixelOf(target, 10, 20), kRed);
  EXPECT_EQ(PixelOf(target, 70, 20), kBlue);
}

TEST(MetafileTest, PlaceableWmfTakesItsSizeFromTheBoundingBox) {
  // 1440 units per inch: 2 x 1 inches.
  const TBytes bytes = MakePlaceableWmf(2880, 1440, 1440);
  TMetafile wmf;
  LoadInto(wmf, bytes);
  EXPECT_FALSE(wmf.Enhanced());
  // The pixel size of a placeable WMF depends on the screen's logical pixels per inch, which is
  // read here.
  HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  TImageInfo info;
  auto stream = StreamOf(bytes);
  ReadWmfInfo(*stream, info, ppi);
  EXPECT_EQ(wmf.Width(), info.Width);
  // 2880 units at 1440 per inch is 2 inches, so the width is 2 * ppi and the height, from 1440
  // units, is ppi.
  EXPECT_EQ(wmf.Width(), 2 * ppi);
  EXPECT_EQ(wmf.Height(), ppi);

  auto drawn = Drawn(wmf, clWhite);
  // Probes at a quarter and three quarters of the width land in the left and right halves.
  EXPECT_EQ(PixelOf(*drawn, wmf.Width() / 4, wmf.Height() / 2), kRed);
  EXPECT_EQ(PixelOf(*drawn, wmf.Width() * 3 / 4, wmf.Height() / 2), kBlue);

  TMetafile copy;
  copy.Assign(wmf);
  EXPECT_EQ(copy.Width(), wmf.Width());
  EXPECT_EQ(PixelOf(*Drawn(copy, clWhite), wmf.Width() * 3 / 4, 5), kBlue);
}

TEST(MetafileTest, RecordsOutsideTheFileAreRefused) {
  TBytes emf = MakeEmf(20, 20);
  // nBytes larger than the file.
  TBytes longer = emf;
  // EMF header byte 48 is the low byte of nBytes, the declared total size; adding 8 makes it claim
  // more bytes than the file holds.
  longer[48] = static_cast<uint8_t>(longer[48] + 8);
  // A record whose size runs past the end.
  TBytes badRecord = emf;
  // Offset 4 from a record's start is its size field; raising the low byte of the record 20 bytes
  // from the end pushes that record past the end of the file.
  badRecord[emf.size() - 20 + 4] = 0xF0;
  TBytes wmf = MakePlaceableWmf(100, 100, 100);
  TBytes wmfBadRecord = wmf;
  // The 22-byte placeable header and the 18-byte WMF header come first, so bytes 40 and 41 are the
  // low half of the first record's size.
  wmfBadRecord[22 + 18] = 0xFF;  // first record's size
  wmfBadRecord[22 + 19] = 0xFF;
  TBytes wmfNoUnits = wmf;
  // Bytes 14 and 15 of the placeable header hold units per inch; zero gives no way to compute a
  // size.
  wmfNoUnits[14] = wmfNoUnits[15] = 0;
  // Each damaged file must throw and leave the metafile empty.
  for (const TBytes& bytes : {longer, badRecord, wmfBadRecord, wmfNoUnits}) {
    TMetafile metafile;
    EXPECT_THROW(LoadInto(metafile, bytes), EInvalidGraphic);
    EXPECT_TRUE(metafile.Empty());
  }
}

// ---------------------------------------------------------------------------
// Damaged files

namespace {

// Pairs a maker of an empty picture with a maker of a valid file, so the damage tests can load
// each format into a fresh object of its own class.
struct TDamageCase {
  const char* Name;
  std::function<std::unique_ptr<TGraphic>()> Create;
  std::function<TBytes()> Make;
};

// Unlike RasterCases, this set includes EMF and WMF, and it leaves out the CMYK and subsampled
// variants.
std::vector<TDamageCase> DamageCases() {
  return {
      {"BMP", [] { return std::make_unique<TBitmap>(); }, [] { return EncodeBmp(kW, kH, Q); }},
      {"GIF", [] { return std::make_unique<TGIFImage>(); }, GifOfQuadrants},
      {"JPEG", [] { return std::make_unique<TJPEGImage>(); }, [] { return EncodeJpeg(kW, kH, Q); }},
      {"JPEG progressive", [] { return std::make_unique<TJPEGImage>(); },
       [] { return EncodeJpeg(kW, kH, Q, TJpegKind::Progressive); }},
      {"JPEG 2000", [] { return std::make_unique<TJP2Image>(); }, [] { return EncodeJp2(kW, kH, Q); }},
      {"PNG", [] { return std::make_unique<TSynPicture>(); },
       [] { return EncodePng(kW, kH, Q, [](int, int) { return 255; }); }},
      {"TIFF", [] { return std::make_unique<TTiffImage>(); },
       [] { return EncodeGdiPlus(kW, kH, Q, L"image/tiff"); }},
      {"EMF", [] { return std::make_unique<TMetafile>(); }, [] { return MakeEmf(kW, kH); }},
      {"WMF", [] { return std::make_unique<TMetafile>(); }, [] { return MakePlaceableWmf(kW, kH, 96); }},
  };
}

}  // namespace

TEST(PictureClassesTest, TruncatedFilesOfEveryFormatRaiseAndLeaveThePictureEmpty) {
  for (const TDamageCase& c : DamageCases()) {
    const TBytes whole = c.Make();
    // Cuts range from empty and a bare signature to most of the file, so headers, data and
    // trailers are each cut in turn.
    for (size_t keep : {size_t(0), size_t(4), size_t(20), whole.size() / 3, whole.size() / 2, whole.size() - 40}) {
      SCOPED_TRACE(std::string(c.Name) + " cut to " + std::to_string(keep));
      TBytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(keep));
      auto picture = c.Create();
      // Any Exception is accepted here, so a format may report truncation with a more specific
      // error, but it must still leave the picture empty.
      EXPECT_THROW(LoadInto(*picture, cut), Exception);
      EXPECT_TRUE(picture->Empty());
    }
  }
}

TEST(PictureClassesTest, CorruptedBytesNeverCrashTheDecoders) {
  // A fixed seed makes the corrupted bytes the same on every run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  for (const TDamageCase& c : DamageCases()) {
    const TBytes whole = c.Make();
    for (int round = 0; round < 60; ++round) {
      TBytes bytes = whole;
      // Each round overwrites between 1 and 6 random bytes (1 + round % 6), cycling as the rounds
      // go on.
      for (int flips = 0; flips < 1 + round % 6; ++flips) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
      auto picture = c.Create();
      // A corrupted file may still decode; either way it must not crash. Drawing it exercises the
      // decoded state, and if it throws the picture must be empty.
      try {
        LoadInto(*picture, bytes);
        TBitmap target(kW, kH, pf24bit);
        target.Canvas().Draw(0, 0, *picture);
      } catch (const Exception&) {
        EXPECT_TRUE(picture->Empty()) << c.Name;
      }
    }
  }
}

TEST(PictureClassesTest, HugeDeclaredSizesRaiseBeforeAnyAllocation) {
  // JPEG: the frame header says 60000 x 60000.
  TBytes jpeg = EncodeJpeg(16, 16, Q);
  // Finds the SOF0 marker FF C0; its height follows at +5..+6 and its width at +7..+8, big-endian.
  // 0xEA60 is 60000.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 0xEA;
      jpeg[i + 6] = jpeg[i + 8] = 0x60;
      break;
    }
  // PNG: IHDR width and height 60000.
  TBytes png = EncodePng(4, 4, Q, [](int, int) { return 255; });
  // In the IHDR, bytes 16 to 19 are the width and 20 to 23 the height, big-endian; setting the low
  // two bytes to 0xEA60 makes a 4 x 4 image claim 60000.
  png[18] = png[22] = 0xEA;
  png[19] = png[23] = 0x60;
  // GIF: a frame of 40000 x 40000 on a small screen (the descriptor follows the
  // 19 bytes of header and palette and the 8 of the control extension).
  TBytes gifFrame = EncodeGif(4, 4, {kRed, kBlue}, {SolidFrame(0, 0, 2, 2, 0)});
  // The image descriptor must start here for the offsets below to hold; its width is at +5 and its
  // height at +7, little-endian, so 0x9C40 is 40000.
  ASSERT_EQ(gifFrame[27], 0x2C);
  gifFrame[32] = gifFrame[34] = 0x40;
  gifFrame[33] = gifFrame[35] = 0x9C;
  const std::pair<const char*, std::function<void()>> table[] = {
      {"JPEG", [&] { TJPEGImage p; LoadInto(p, jpeg); }},
      {"PNG", [&] { TSynPicture p; LoadInto(p, png); }},
      // A frame far out on the screen: the size is no damage to cut away.
      {"GIF screen",
       [] { TGIFImage p; LoadInto(p, EncodeGif(65535, 65535, {kRed, kBlue}, {SolidFrame(30000, 30000, 2, 2, 0)})); }},
      {"GIF frame", [&] { TGIFImage p; LoadInto(p, gifFrame); }},
  };
  // Either an out-of-resources error or an invalid-graphic error counts as a refusal; a load that
  // returns normally fails the test.
  for (const auto& [name, load] : table) {
    SCOPED_TRACE(name);
    try {
      load();
      ADD_FAILURE() << "no error";
    } catch (const EOutOfResources&) {
    } catch (const EInvalidGraphic&) {
    }
  }
}

// Notes the most memory the process holds at any of its reads: a decoder reading on
// after it made its bitmap shows it.
class TMemoryWatchingStream : public TMemoryStream {
 public:
  // Samples the working set before every read, so Most ends up as the peak seen while the decoder
  // was still pulling bytes.
  int32_t Read(void* buffer, int32_t count) override {
    Most = std::max(Most, WorkingSet());
    return TMemoryStream::Read(buffer, count);
  }
  // Returns 0 if the query fails, which leaves Most unchanged.
  static SIZE_T WorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
  }
  SIZE_T Most = 0;
};

TEST(PictureClassesTest, ATinyPngClaimingAHugeSizeIsRefusedBeforeItsBitmapIsMade) {
  // 20000 x 20000 pixels claimed by a few hundred bytes: the rows would take gigabytes.
  using PngTest::Bytes;
  using PngTest::MakePng;
  // 2000 zero bytes are far fewer than 20000 rows need; the files cover truecolour, interlaced
  // truecolour and RGBA.
  const Bytes rows(2000, 0);
  const Bytes files[] = {MakePng(20000, 20000, 8, 2, rows), MakePng(20000, 20000, 8, 2, rows, {}, {}, 1),
                         MakePng(20000, 20000, 8, 6, rows)};
  for (const Bytes& file : files) {
    for (bool shown : {true, false}) {
      SCOPED_TRACE(shown ? "shown" : "kept");
      TSynPicture picture;
      TMemoryWatchingStream stream;
      stream.LoadFromBytes(file.data(), file.size());
      // The limit is measured from the working set before the load, so memory the process already
      // holds does not count.
      const SIZE_T before = TMemoryWatchingStream::WorkingSet();
      if (shown)
        EXPECT_THROW(picture.LoadForShowing(stream), EInvalidGraphic);
      else
        EXPECT_THROW(picture.LoadFromStream(stream), EInvalidGraphic);
      EXPECT_TRUE(picture.Empty());
      // A 20000 x 20000 bitmap at 3 bytes a pixel is about 1.2 GB, so a peak below 256 MB more
      // shows the size was refused before any allocation.
      EXPECT_LT(stream.Most, before + (SIZE_T{256} << 20));
    }
  }

  // A PNG whose data fills its rows still loads either way.
  const Bytes small = MakePng(3, 2, 8, 2, {0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  // Each of the 2 rows is 1 filter byte plus 9 pixel bytes, 20 bytes in all, so the data fills the
  // 3 x 2 image exactly and both load paths must accept it.
  for (bool shown : {true, false}) {
    TSynPicture picture;
    auto stream = StreamOf(small);
    if (shown)
      picture.LoadForShowing(*stream);
    else
      picture.LoadFromStream(*stream);
    EXPECT_EQ(picture.Width(), 3);
  }
}

TEST(PictureClassesTest, OpaquePngsShownGiveTheSamePixelsAsTheGdiPlusDecoder) {
  // Shown, an opaque PNG is decoded by libpng straight into the 24-bit bitmap; loaded to
  // be kept, by GDI+. Both must give the same picture, and PNGs the first way leaves
  // alone (alpha, 16 bits) still load for showing.
  using PngTest::Bytes;
  using PngTest::MakePng;
  // Filtered rows of `bytes` a pixel (a fourth byte is opaque alpha), passes when interlaced.
  auto raw = [](int width, int height, int bytes, bool interlace) {
    // Column and row are a pass's starting offsets; the steps are its strides.
    struct TPass {
      int Column, Row, ColumnStep, RowStep;
    };
    // With interlacing these are the seven Adam7 passes of the PNG standard; otherwise there is
    // one pass covering every pixel.
    const std::vector<TPass> passes =
        interlace ? std::vector<TPass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                       {0, 1, 1, 2}}
                  : std::vector<TPass>{{0, 0, 1, 1}};
    Bytes rows;
    for (const TPass& p : passes) {
      // A pass with no columns in this width has no rows in the data, not even filter bytes, so it
      // is skipped.
      if (p.Column >= width) continue;
      // Each row begins with filter type 0 (none); samples come from x*9 + y*23 + c*70 truncated
      // to a byte, so every channel differs and any swap shows up.
      for (int y = p.Row; y < height; y += p.RowStep) {
        rows.push_back(0);
        for (int x = p.Column; x < width; x += p.ColumnStep)
          for (int c = 0; c < bytes; ++c) rows.push_back(c == 3 ? 255 : static_cast<uint8_t>(x * 9 + y * 23 + c * 70));
      }
    }
    return rows;
  };
  // 21 x 11 is not a multiple of 8, so the interlaced case includes partial passes.
  const int w = 21, h = 11;
  Bytes indices;
  for (int y = 0; y < h; ++y) {
    indices.push_back(0);
    // Indices cycle 0 to 3, matching the four RGB entries of the 12-byte PLTE chunk below.
    for (int x = 0; x < w; ++x) indices.push_back(static_cast<uint8_t>((x + y) % 4));
  }
  const struct {
    const char* Name;
    Bytes File;
  } cases[] = {
      {"truecolour", MakePng(w, h, 8, 2, raw(w, h, 3, false))},
      {"truecolour interlaced", MakePng(w, h, 8, 2, raw(w, h, 3, true), {}, {}, 1)},
      {"truecolour, gamma 1/2.2", MakePng(w, h, 8, 2, raw(w, h, 3, false), {{"gAMA", {0, 0, 0xB1, 0x8F}}})},
      {"grey", MakePng(w, h, 8, 0, raw(w, h, 1, false))},
      {"palette", MakePng(w, h, 8, 3, indices, {{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220}}})},
      {"opaque alpha", MakePng(w, h, 8, 6, raw(w, h, 4, false))},
      {"16 bits", MakePng(w, h, 16, 2, raw(w, h, 6, false))},
  };
  // The same bytes are decoded once through the keeping path and once through the showing path,
  // and the two 24-bit bitmaps are compared row by row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSynPicture kept, shown;
    LoadInto(kept, c.File);
    auto stream = StreamOf(c.File);
    shown.LoadForShowing(*stream);
    const TBitmap& a = kept.Bitmap();
    const TBitmap& b = shown.Bitmap();
    ASSERT_EQ(b.Width(), w);
    ASSERT_EQ(b.Height(), h);
    ASSERT_EQ(a.PixelFormat(), pf24bit);
    ASSERT_EQ(b.PixelFormat(), pf24bit);
    // Only w*3 bytes are compared per row, so any padding at the end of a scan line is ignored.
    for (int y = 0; y < h; ++y) EXPECT_EQ(0, std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(w) * 3)) << "row " << y;
  }
}
