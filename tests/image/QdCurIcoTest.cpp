/*
 * Tests a picture class for icon and cursor files. Loading shows the entry whose width matches the
 * system icon or cursor metric and falls back to the first entry. The loaded file bytes are kept,
 * so saving and Assign reproduce them exactly. Helpers build files with IcoFile from solid entries
 * and one 256-pixel PNG entry, load them from byte streams, and read the shown entry back through
 * a TIcon converted to PNG. Other cases cover malformed directories, empty pictures, index choice,
 * drawing, scaling, the icon list and format registration.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdCurIco.h"
#include "QdUnits/image/QdCurIcoParser.h"
#include "platform/pictures/PictureRegistry.h"
#include "tests/image/IconTestBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 256-pixel PNG image whose alpha grows along x.
Bytes PngEntryImage() {
  // Green is 0x80 in every pixel and alpha equals x, so a test can check alpha at any column;
  // column 100, for example, holds 100.
  TPngImage png;
  png.CreateBlank(pctRGBAlpha, 8, 256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      png.Scanline(y)[x * 3 + 1] = 0x80;
      png.AlphaScanline(y)[x] = static_cast<uint8_t>(x);
    }
  TMemoryStream s;
  png.SaveToStream(s);
  return s.Bytes();
}

// Entries of the given widths, each a solid colour: 0x010000 times its position + 1.
Bytes IconOfWidths(const std::vector<int>& widths, uint16_t type = 1) {
  std::vector<TIcoEntry> entries;
  for (size_t i = 0; i < widths.size(); ++i) {
    // Width 256 gets the PNG entry with directory width and height 0, the value icon files use for
    // 256. Other widths get a solid entry whose colour is its position plus one times 0x010000, so
    // the second entry is 0x020000.
    if (widths[i] == 256)
      entries.push_back(TIcoEntry{PngEntryImage(), 0, 0});
    else
      entries.push_back(SolidEntry(widths[i], 0x010000u * static_cast<uint32_t>(i + 1)));
  }
  return IcoFile(type, entries);
}

void Load(TQdCurIco& pic, const Bytes& bytes) { pic.LoadFromStream(*StreamOf(bytes)); }

Bytes Saved(const TQdCurIco& pic) {
  TMemoryStream s;
  pic.SaveToStream(s);
  return s.Bytes();
}

// The shown entry as a PNG image.
void ShownPng(const TQdCurIco& pic, TPngImage& png) {
  TIcon icon;
  ASSERT_TRUE(pic.AssignTo(icon));
  IconToPng(icon, png);
}

uint32_t ShownRgb(const TQdCurIco& pic) {
  TPngImage png;
  ShownPng(pic, png);
  // Pixel (1, 1) lies inside the solid entry, and the channels repack as 0xRRGGBB so results
  // compare directly with the colours IconOfWidths assigns.
  const TColor c = png.Pixel(1, 1);
  return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// The picture shows the system's icon or cursor size first, whatever that size is here.
class CurIco : public ::testing::Test {
 protected:
  void SetUp() override {
    // Directory entries hold sizes below 256 in a byte.
    for (int size : {FIconSize, FCursorSize}) {
      ASSERT_GT(size, 0);
      ASSERT_LT(size, 256);
    }
  }

  // Read when the fixture is built; each test derives its expected entry from whatever these
  // metrics return on this machine.
  const int FIconSize = GetSystemMetrics(SM_CXICON);
  const int FCursorSize = GetSystemMetrics(SM_CXCURSOR);
  // A width other than the system's.
  static int OtherThan(int size) { return size == 16 ? 24 : 16; }
};

TEST_F(CurIco, ShowsTheSystemSizeFirstAndChoosesBySize) {
  TQdCurIco pic;
  // Entry 1 has the system width and colour 0x020000, so it is the one shown even though entry 0
  // comes first.
  Load(pic, IconOfWidths({OtherThan(FIconSize), FIconSize, 256}));
  EXPECT_EQ(pic.Width(), FIconSize);
  EXPECT_EQ(pic.Height(), FIconSize);
  EXPECT_EQ(pic.IconIndex(), 1);
  EXPECT_EQ(ShownRgb(pic), 0x020000u);

  // Without the system size the first entry shows.
  Load(pic, IconOfWidths({FIconSize + 16, FIconSize + 32}));
  EXPECT_EQ(pic.IconIndex(), 0);
  EXPECT_EQ(pic.Width(), FIconSize + 16);

  Load(pic, IconOfWidths({16, 32, 48, 256}));
  struct Case {
    int size, width;
  };
  // Each case pairs a requested size with the width expected from 16, 32, 48 and 256: exact sizes
  // match, 40 gets 32, and both 8 and 1000 get 256.
  const Case cases[] = {{48, 48}, {40, 32}, {8, 256}, {16, 16}, {1000, 256}};
  for (const Case& c : cases) {
    pic.SelectIconBySize(c.size);
    EXPECT_EQ(pic.Width(), c.width) << c.size;
  }
}

TEST_F(CurIco, PngEntriesKeepTheirAlpha) {
  TQdCurIco pic;
  Load(pic, IconOfWidths({256}));
  ASSERT_EQ(pic.Width(), 256);
  TPngImage png;
  ShownPng(pic, png);
  ASSERT_TRUE(png.HasAlpha());
  // Alpha in row 10 must equal the column, as PngEntryImage wrote it, so the shown entry keeps its
  // per-pixel alpha.
  for (int x : {1, 100, 255}) EXPECT_EQ(png.AlphaScanline(10)[x], x);
  EXPECT_EQ(png.Scanline(10)[100 * 3 + 1], 0x80);

  // Saved as an icon file, the entry reads back with the same alpha.
  TMemoryStream file;
  pic.SaveCurrentIcon(file);
  file.SetPosition(0);
  TIcon icon;
  icon.LoadFromStream(file);
  EXPECT_EQ(icon.Width(), 256);
  TPngImage back;
  IconToPng(icon, back);
  EXPECT_EQ(back.AlphaScanline(10)[100], 100);
}

TEST_F(CurIco, SavesTheBytesAsLoaded) {
  struct Case {
    const char* name;
    Bytes file;
    int type;
    int shown;  // the entry of the system icon or cursor width
  };
  const int otherCursor = OtherThan(FCursorSize);
  // The cursor entries carry hot spots (1, 2) and (5, 9), which saving must write back byte for
  // byte.
  const auto cursorEntry = [](int size, uint32_t rgb, uint16_t hotX, uint16_t hotY) {
    return TIcoEntry{SolidIconImage(size, rgb), static_cast<uint8_t>(size), static_cast<uint8_t>(size), hotX, hotY};
  };
  const Case cases[] = {
      {"icon", IconOfWidths({OtherThan(FIconSize), FIconSize}), 1, 1},
      {"cursor with hot spots",
       IcoFile(2, {cursorEntry(otherCursor, 0, 1, 2), cursorEntry(FCursorSize, 0x445566, 5, 9)}), 2, 1},
      {"type 0", IconOfWidths({16}, 0), 0, 0},
  };
  for (const Case& c : cases) {
    TQdCurIco pic;
    Load(pic, c.file);
    EXPECT_FALSE(pic.Empty()) << c.name;
    EXPECT_EQ(pic.ResourceType(), c.type) << c.name;
    EXPECT_EQ(pic.IconIndex(), c.shown) << c.name;
    // Saving writes back the loaded bytes unchanged, whatever the resource type.
    EXPECT_EQ(Saved(pic), c.file) << c.name;

    TQdCurIco copy;
    int changes = 0;
    copy.OnChange = [&](TGraphic&) { ++changes; };
    copy.Assign(pic);
    // Assign fills the copy without firing its OnChange, as the count of 0 requires.
    EXPECT_EQ(changes, 0) << c.name;
    EXPECT_EQ(Saved(copy), c.file) << c.name;
    EXPECT_EQ(copy.IconIndex(), pic.IconIndex()) << c.name;
    EXPECT_EQ(copy.Width(), pic.Width()) << c.name;
  }
}

TEST_F(CurIco, LoadsFromTheStreamPosition) {
  Bytes file = IconOfWidths({32});
  Bytes withPrefix = {1, 2, 3};
  withPrefix.insert(withPrefix.end(), file.begin(), file.end());
  auto s = StreamOf(withPrefix);
  s->SetPosition(3);
  TQdCurIco pic;
  pic.LoadFromStream(*s);
  EXPECT_EQ(Saved(pic), file);

  // A stream at its end counts whole, from its start.
  auto atEnd = StreamOf(file);
  atEnd->SetPosition(atEnd->Size());
  pic.LoadFromStream(*atEnd);
  EXPECT_EQ(Saved(pic), file);
}

TEST_F(CurIco, RefusesWhatTheBytesDoNotHold) {
  const Bytes good = IconOfWidths({16, 32});
  auto changed = [&](std::function<void(Bytes&)> f) {
    Bytes b = good;
    f(b);
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Offsets assume a 6-byte header and 16-byte directory entries. In the second entry, byte 11 is
  // the top byte of the image size and byte 15 the top byte of its offset, so 0x40 there points
  // past the file. Resizing to 26 bytes cuts the directory inside its second entry.
  const Case readErrors[] = {
      {"type 3", changed([](Bytes& b) { b[2] = 3; })},
      {"directory cut", changed([](Bytes& b) { b.resize(6 + 20); })},
      {"image offset outside", changed([](Bytes& b) { b[6 + 16 + 15] = 0x40; })},
      {"image size outside", changed([](Bytes& b) { b[6 + 16 + 11] = 0x40; })},
      {"last image cut", changed([](Bytes& b) { b.pop_back(); })},
      {"header only", Bytes{0, 0, 1}},
  };
  // Each malformed file must raise EReadError carrying kSCurIcoReadError; a load that returns
  // normally counts as a failure.
  for (const Case& c : readErrors) {
    TQdCurIco pic;
    try {
      Load(pic, c.file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), kSCurIcoReadError) << c.name;
    }
  }

  // Images inside the file that the icon or PNG class cannot read raise their errors.
  Bytes badDib = IcoFile(1, {TIcoEntry{Bytes(60, 0), 32, 32}});
  Bytes badPng = IcoFile(1, {TIcoEntry{Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}, 0, 0}});
  // The directories are sound here, so the error comes from decoding the image itself: sixty zero
  // bytes read as a DIB, and a PNG signature followed by no chunks.
  for (const Bytes& file : {badDib, badPng}) {
    TQdCurIco pic;
    EXPECT_THROW(Load(pic, file), EInvalidGraphic);
  }
}

TEST_F(CurIco, EmptyPictures) {
  TQdCurIco pic;
  EXPECT_TRUE(pic.Empty());
  // An empty picture reports -1 for its width and resource type, not 0.
  EXPECT_EQ(pic.Width(), -1);
  EXPECT_EQ(pic.ResourceType(), -1);
  // An empty stream and a file with no entries both leave the picture empty; saving it then writes
  // no bytes.
  Load(pic, {});
  EXPECT_TRUE(pic.Empty());
  Load(pic, IcoFile(1, {}));
  EXPECT_TRUE(pic.Empty());
  EXPECT_EQ(pic.Height(), -1);
  EXPECT_TRUE(Saved(pic).empty());
  TMemoryStream s;
  pic.SaveCurrentIcon(s);
  EXPECT_EQ(s.Size(), 0);
  TBitmap bitmap(3, 3);
  // AssignTo on an empty picture still succeeds and leaves the 3 x 3 bitmap empty.
  EXPECT_TRUE(pic.AssignTo(bitmap));
  EXPECT_TRUE(bitmap.Empty());
}

TEST_F(CurIco, ChoosingAnIndexAlwaysAnnouncesAChange) {
  TQdCurIco pic;
  Load(pic, IconOfWidths({16, 32, 48, 64}));
  int changes = 0;
  pic.OnChange = [&](TGraphic&) { ++changes; };
  struct Case {
    int index, shown, width;
  };
  // Indexes past the last clamp to 3; negative ones give -1 and width 0. Every call fires
  // OnChange, even when the index stays at 3 or at -1, hence 5 changes.
  const Case cases[] = {{10, 3, 64}, {3, 3, 64}, {0, 0, 16}, {-5, -1, 0}, {-1, -1, 0}};
  for (const Case& c : cases) {
    pic.SetIconIndex(c.index);
    EXPECT_EQ(pic.IconIndex(), c.shown) << c.index;
    EXPECT_EQ(pic.Width(), c.width) << c.index;
  }
  EXPECT_EQ(changes, 5);
}

TEST_F(CurIco, DrawsThroughPngIntoTheWholeRectangle) {
  TQdCurIco pic;
  Load(pic, IcoFile(1, {SolidEntry(32, 0x3366CC)}));
  struct Case {
    int size;
    TPoint inside, outside;
  };
  // The 32-pixel icon stretches over the whole 64 or 16 square: a pixel just inside has the icon
  // colour, and one just outside stays white.
  const Case cases[] = {{64, Point(60, 60), Point(70, 70)}, {16, Point(15, 15), Point(17, 17)}};
  for (const Case& c : cases) {
    TBitmap canvas(80, 80, pf24bit);
    canvas.Canvas().Brush().SetColor(clWhite);
    canvas.Canvas().FillRect(Rect(0, 0, 80, 80));
    canvas.Canvas().StretchDraw(Rect(0, 0, c.size, c.size), pic);
    EXPECT_EQ(canvas.Canvas().Pixel(c.inside.X, c.inside.Y), RGBColor(0x33, 0x66, 0xCC)) << c.size;
    EXPECT_EQ(canvas.Canvas().Pixel(c.outside.X, c.outside.Y), clWhite) << c.size;
  }
}

TEST_F(CurIco, ScaledIconsAndCopies) {
  TQdCurIco pic;
  Load(pic, IconOfWidths({32}));
  TIcon icon;
  // A rate of 0.5 halves 32 to 16, but 2.0 still gives 32 here, so the scaled icon does not grow
  // past the entry's width.
  pic.GetScaledIcon(icon, 0.5);
  EXPECT_EQ(icon.Width(), 16);
  pic.GetScaledIcon(icon, 2.0);
  EXPECT_EQ(icon.Width(), 32);

  TBitmap bitmap;
  ASSERT_TRUE(pic.AssignTo(bitmap));
  EXPECT_EQ(bitmap.Width(), 32);
  TPngImage png;
  // A bitmap takes the entry at its width of 32, while assigning to a PNG image is declined with
  // false.
  EXPECT_FALSE(pic.AssignTo(png));
}

TEST_F(CurIco, SizeAndClipboardCannotChange) {
  TQdCurIco pic;
  try {
    pic.SetWidth(10);
    ADD_FAILURE();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), kSChangeIconSize);
  }
  EXPECT_THROW(pic.SetHeight(10), EInvalidGraphicOperation);
  try {
    pic.LoadFromClipboardFormat(CF_DIB, nullptr, nullptr);
    ADD_FAILURE();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), kSIconToClipboard);
  }
  // Transparency stays on: SetTransparent(false) leaves Transparent() true.
  EXPECT_TRUE(pic.Transparent());
  pic.SetTransparent(false);
  EXPECT_TRUE(pic.Transparent());
}

TEST(QdIconList, IconsLoadPngImages) {
  TIcon icon;
  icon.LoadFromStream(*StreamOf(IcoFile(1, {TIcoEntry{PngEntryImage(), 0, 0}})));
  EXPECT_EQ(icon.Width(), 256);
  TPngImage png;
  IconToPng(icon, png);
  ASSERT_TRUE(png.HasAlpha());
  EXPECT_EQ(png.AlphaScanline(3)[77], 77);
}

TEST(QdIconList, IndexOfWidthFindsTheFirstAndAssignAppends) {
  TQdIconList list;
  for (int w : {16, 32, 32}) {
    auto item = std::make_unique<TQdIconItem>();
    item->Icon.LoadFromStream(*StreamOf(IcoFile(1, {SolidEntry(w, 0)})));
    list.Add(std::move(item));
  }
  // IndexOfWidth returns the first of the two 32-wide items, and -1 when no width matches.
  EXPECT_EQ(list.IndexOfWidth(32), 1);
  EXPECT_EQ(list.IndexOfWidth(48), -1);

  TQdIconList copy;
  // Assign appends instead of replacing, so two assigns of three items give six.
  copy.Assign(list);
  copy.Assign(list);
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.Items(5)->Icon.Width(), 32);
}

TEST(CurIcoRegistration, RegistersForCursorsAndIcons) {
  // Registration serves both the cur and ico formats with TQdCurIco, and unregistering removes the
  // ico format again.
  RegisterQdCurIco();
  auto found = PictureRegistry().FindByExtension(u"cur");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Description, u"Static Pointer");
  for (ImageFormatCode format : {ifCur, ifIco})
    EXPECT_NE(dynamic_cast<TQdCurIco*>(PictureRegistry().CreateByFormat(format).get()), nullptr) << format;
  UnregisterQdCurIco();
  EXPECT_FALSE(PictureRegistry().FindByFormat(ifIco).has_value());
}

}  // namespace
