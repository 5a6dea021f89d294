/*
 * Exercises the icon and cursor file helpers. ReadIconDir fills a directory from a file's bytes
 * and refuses headers, counts or image ranges that the bytes do not hold. IconImageBytes returns
 * an entry's image as a view into the same buffer. IsCompleteIconImage checks one image's bitmap
 * header against its length, and MakeSingleIconFile builds a one-entry file. The remaining helpers
 * choose an entry by width or clamp an index. Each case starts from a well-formed file built by
 * the test byte helpers and changes a few bytes of it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QdUnits/image/QdCurIcoParser.h"
#include "tests/image/IconTestBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes TwoEntryIcon() { return IcoFile(1, {SolidEntry(16, 0x112233), SolidEntry(32, 0x445566)}); }

TEST(CurIcoParse, ReadsEveryEntryInDirectoryOrder) {
  Bytes file = IcoFile(2, {TIcoEntry{SolidIconImage(16, 0), 16, 16, 3, 7}, SolidEntry(32, 0)});
  TIconDir dir;
  ASSERT_TRUE(ReadIconDir(file, dir));
  EXPECT_EQ(dir.Type, 2);
  ASSERT_EQ(dir.Entries.size(), 2u);
  EXPECT_EQ(dir.Entries[0].bWidth, 16);
  EXPECT_EQ(dir.Entries[0].wPlanes, 3);  // hot spot of a cursor
  EXPECT_EQ(dir.Entries[0].wBitCount, 7);
  // The header takes 6 bytes and each directory entry 16, so with two entries the first image
  // starts at 6 + 32 = 38.
  EXPECT_EQ(dir.Entries[0].dwImageOffset, 6u + 32u);
  EXPECT_EQ(dir.Entries[1].bWidth, 32);
  // Images follow one another in directory order with no gap.
  EXPECT_EQ(dir.Entries[1].dwImageOffset, dir.Entries[0].dwImageOffset + dir.Entries[0].dwBytesInRes);
  EXPECT_EQ(IconImageBytes(file, dir.Entries[1]).size(), dir.Entries[1].dwBytesInRes);
  EXPECT_EQ(IconImageBytes(file, dir.Entries[1]).data(), file.data() + dir.Entries[1].dwImageOffset);
}

TEST(CurIcoParse, RefusesDirectoriesTheBytesDoNotHold) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    bool ok;
  };
  // Type sits at bytes 2–3 and count at 4–5. Entry n starts at 6 + 16n, with its size at +8 and
  // its offset at +12. So 6 + 16 + 8 is the second entry's size, and 6 + 12 + 3 is the top byte of
  // the first entry's offset.
  const Case cases[] = {
      {"as made", [](Bytes&) {}, true},
      {"type 0", [](Bytes& b) { b[2] = 0; }, true},
      {"type 3", [](Bytes& b) { b[2] = 3; }, false},
      {"type 256", [](Bytes& b) { b[3] = 1; }, false},
      {"header cut", [](Bytes& b) { b.resize(5); }, false},
      {"count beyond the data", [](Bytes& b) { b[4] = 200; }, false},
      {"last image one byte short", [](Bytes& b) { b.pop_back(); }, false},
      {"size past the end", [](Bytes& b) { b[6 + 16 + 8] += 1; }, false},
      {"offset past the end", [](Bytes& b) { b[6 + 12 + 3] = 0x7F; }, false},
      // Offset plus size wraps around in 32 bits.
      {"offset and size wrap",
       [](Bytes& b) {
         for (int i = 0; i < 4; ++i) b[6 + 12 + i] = 0xFF;
       },
       false},
      {"no entries", [](Bytes& b) { b = {0, 0, 1, 0, 0, 0}; }, true},
  };
  for (const Case& c : cases) {
    // A fresh file for each case keeps one case's change out of the next.
    Bytes file = TwoEntryIcon();
    c.change(file);
    TIconDir dir;
    EXPECT_EQ(ReadIconDir(file, dir), c.ok) << c.name;
  }
}

TEST(CurIcoParse, ChecksIconImagesAgainstTheirBytes) {
  const Bytes good24 = IconImage(5, 3, 24, [](int, int) { return 0u; });
  struct Case {
    const char* name;
    Bytes image;
    bool ok;
  };
  // Patches header fields in a copy: header size at 0, width at 4, height at 8, bit count at 14,
  // compression at 16 and colours used at 32.
  auto with = [](Bytes b, size_t at, std::vector<uint8_t> v) {
    std::copy(v.begin(), v.end(), b.begin() + at);
    return b;
  };
  auto cut = [](Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  const Case cases[] = {
      {"32-bit", SolidIconImage(16, 0x123456), true},
      {"24-bit, odd width", good24, true},
      {"mask one byte short", cut(good24, 1), false},
      {"header only", Bytes(good24.begin(), good24.begin() + 40), false},
      {"header cut", Bytes(good24.begin(), good24.begin() + 39), false},
      {"7 bits per pixel", with(good24, 14, {7, 0}), false},
      {"zero width", with(good24, 4, {0, 0, 0, 0}), false},
      {"negative width", with(good24, 4, {0xFF, 0xFF, 0xFF, 0xFF}), false},
      {"height below 2", with(good24, 8, {1, 0, 0, 0}), false},
      {"huge height", with(good24, 8, {0, 0, 0, 0x7F}), false},
      {"run-length compressed", with(good24, 16, {1, 0, 0, 0}), false},
      {"header size past the data", with(good24, 0, {0, 1, 0, 0}), false},
      {"8 bits without room for the palette", with(good24, 14, {8, 0}), false},
      {"PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCompleteIconImage(c.image), c.ok) << c.name;

  // 8 bits, 2 colours used: header, 8 bytes of table, 3 rows of 8 colour and 4 mask bytes.
  Bytes eight = with(with(good24, 14, {8, 0}), 32, {2, 0, 0, 0});
  // 40 + 8 + 24 + 12 = 84. The two table entries take 4 bytes each, and each row of 5 pixels is
  // padded to 8 colour bytes and 4 mask bytes.
  eight.resize(40 + 8 + 8 * 3 + 4 * 3);
  EXPECT_TRUE(IsCompleteIconImage(eight));
  EXPECT_FALSE(IsCompleteIconImage(cut(eight, 1)));
  // 300 four-byte table entries need 1200 bytes, far beyond the 84 held.
  EXPECT_FALSE(IsCompleteIconImage(with(eight, 32, {0x2C, 1, 0, 0})));  // 300 colours
}

TEST(CurIcoParse, MakesOneImageIconFiles) {
  // The offset 12345 is not kept: the made file places the image right after one entry, at 6 + 16
  // = 22.
  TIconDirEntry entry{48, 48, 0, 0, 5, 9, 3, 12345};
  const Bytes image = {1, 2, 3};
  Bytes file = MakeSingleIconFile(1, entry, image);
  TIconDir dir;
  ASSERT_TRUE(ReadIconDir(file, dir));
  EXPECT_EQ(dir.Type, 1);
  ASSERT_EQ(dir.Entries.size(), 1u);
  EXPECT_EQ(dir.Entries[0].dwImageOffset, 22u);
  EXPECT_EQ(dir.Entries[0].wPlanes, 5);
  EXPECT_EQ(dir.Entries[0].wBitCount, 9);
  EXPECT_EQ(Bytes(file.begin() + 22, file.end()), image);
}

TEST(CurIcoParse, ChoosesEntriesByWidth) {
  struct Case {
    std::vector<int> widths;
    int size;
    int bySize;
    int byDefault;  // AWantedWidth = size
  };
  // Traces for {16, 32, 48, 256}: at 40, IconIndexBySize takes 32 (index 1), the largest not above
  // 40, while DefaultIconIndex falls back to 0 without an exact match. At 8 every width is larger,
  // so by size takes 256 (index 3).
  const Case cases[] = {
      {{16, 32, 48, 256}, 32, 1, 1},
      {{16, 32, 48, 256}, 48, 2, 2},
      {{16, 32, 48, 256}, 40, 1, 0},
      {{16, 32, 48, 256}, 8, 3, 0},
      {{48, 64}, 32, 1, 0},  // all larger: the first of the largest
      {{32, 16, 32}, 32, 0, 0},
      {{16, 48, 16}, 20, 0, 0},
      {{64, 48, 64}, 8, 0, 0},
      {{}, 32, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(DefaultIconIndex(c.widths, c.size), c.byDefault);
    EXPECT_EQ(IconIndexBySize(c.widths, c.size), c.bySize);
  }
}

TEST(CurIcoParse, ClampsImageIndices) {
  struct Case {
    int index, count, expected;
  };
  // An index past the end clamps to count − 1, and a negative index or a count of 0 gives −1.
  const Case cases[] = {{10, 4, 3}, {-5, 4, -1}, {-1, 4, -1}, {0, 0, -1}, {2, 4, 2}, {0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClampImageIndex(c.index, c.count), c.expected) << c.index << " " << c.count;
}

}  // namespace
