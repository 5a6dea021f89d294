/*
 * Checks the file-list byte codec against the hand-built bytes of FileListTestBytes.h and against
 * round trips. A list is a header followed by item records, which are read one at a time until the
 * reader is at its end. Each record holds named, typed properties and then a fixed view-state
 * block. ReadList and WriteList call the header and item functions in the order the stream needs,
 * header first. ValueAfter finds a property by its length-prefixed name, so tests can inspect the
 * value-type byte the writer chose. Further tests cover the 10-byte extended float, read faults
 * and their messages, framing several lists in one payload, and path and time helpers.
 */
#include "app/formats/FileListStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "app/formats/FileListPaths.h"
#include "tests/app/formats/FileListTestBytes.h"

namespace {

// Passed to FixtureList as the first item's icon bytes and compared back unchanged, so the codec
// must carry icon data without interpreting it.
const std::vector<uint8_t> kOpaqueIco = {0, 0, 1, 0, 9, 8, 7};

// The header plus every item in stream order, as ReadList collects them and WriteList replays
// them.
struct TReadList {
  TQdFileListHeader Header;
  std::vector<TQdFileItemData> Items;
};

// Reads the header first, then items until AtEnd. Bytes holding only a header give an empty item
// list. A fault in ReadFileListHeader or ReadItem propagates as EReadError.
TReadList ReadList(std::span<const uint8_t> bytes) {
  TFileListReader reader(bytes);
  TReadList list;
  list.Header = ReadFileListHeader(reader);
  while (!reader.AtEnd()) list.Items.push_back(reader.ReadItem());
  return list;
}

// Writes in the same order ReadList reads, so a list read from bytes writes back to those bytes
// only when the writer picks the same value forms and property order.
std::vector<uint8_t> WriteList(const TReadList& list) {
  TFileListBytes out;
  WriteFileListHeader(out, list.Header);
  for (const TQdFileItemData& item : list.Items) WriteFileItem(out, item);
  return out;
}

// The message of the read error the bytes raise; empty when they read.
std::string ReadError(const std::vector<uint8_t>& bytes) {
  try {
    ReadList(bytes);
  } catch (const EReadError& e) {
    return e.what();
  }
  return {};
}

// The value-type byte and the value's bytes after a property name in a record.
std::vector<uint8_t> ValueAfter(const std::vector<uint8_t>& record, std::string_view name) {
  // The key is the name's length byte followed by its characters, the form TFixtureBytes::Name
  // writes. For example, "FileSize" becomes byte 8 and then the eight letters.
  std::string key(1, static_cast<char>(name.size()));
  key += name;
  // Takes the first occurrence anywhere in the record.
  auto it = std::search(record.begin(), record.end(), key.begin(), key.end());
  if (it == record.end()) return {};
  // Returns everything from the value-type byte to the end of the record, not just this value.
  // Element 0 is the type; element 1 onward is the value and whatever follows it.
  return std::vector<uint8_t>(it + static_cast<std::ptrdiff_t>(key.size()), record.end());
}

// A name that occurs with nothing after it counts as absent, the same as a name that does not
// occur at all.
bool HasProperty(const std::vector<uint8_t>& record, std::string_view name) {
  return !ValueAfter(record, name).empty();
}

}  // namespace

// Decodes the fixture, checks every field, then writes the list back. The final byte comparison
// needs the writer to choose exactly the fixture's forms, such as type 18 for the non-ASCII names
// and type 12 for the 303-unit ASCII name.
TEST(FileListStream, HandBuiltListReadsIntoTheFieldsAndWritesBackTheSameBytes) {
  const std::vector<uint8_t> bytes = FixtureList(kOpaqueIco);
  const TReadList list = ReadList(bytes);

  EXPECT_EQ(list.Header.ListId, 7);
  EXPECT_EQ(list.Header.ItemIndex, 1);
  EXPECT_EQ(list.Header.ImageList, 0x12345678u);
  EXPECT_EQ(list.Header.SrcDir, u"C:");
  ASSERT_EQ(list.Items.size(), 2u);

  const TQdFileItemData& a = list.Items[0];
  EXPECT_EQ(a.FileName, kFixtureName1);
  EXPECT_EQ(a.DisplayName, kFixtureDisplay1);
  EXPECT_TRUE(a.IsTruncated);
  EXPECT_EQ(a.Ext, u".txt");
  // 3000000000 exceeds the 32-bit range, so it travels in the 8-byte integer form (type 19).
  EXPECT_EQ(a.FileSize, 3000000000);
  // An exact comparison works because 45000.5 fits the extended significand without rounding.
  EXPECT_EQ(a.TimeStamp, 45000.5);
  EXPECT_EQ(a.Attribute, 0x2022u);
  EXPECT_EQ(a.FileType, 104);
  EXPECT_EQ(a.ThumbnailBmp, TinyBmp());
  EXPECT_EQ(a.IcoData, kOpaqueIco);
  // 70000 needs the 4-byte form, and the writer must choose type 4 again for the round trip to
  // match.
  EXPECT_EQ(a.IconIndex, 70000);
  EXPECT_EQ(a.ViewInfo.CurrentAddress, 0x123456789A);
  EXPECT_EQ(a.ViewInfo.LeftCol, 3);
  EXPECT_EQ(a.ViewInfo.TopRow, 4);
  EXPECT_EQ(a.ViewInfo.ColumnLineCoord.X, 5);
  EXPECT_EQ(a.ViewInfo.ColumnLineCoord.Y, 6);
  EXPECT_EQ(a.ViewInfo.LeftColumn, 7);
  EXPECT_EQ(a.ViewInfo.TopLine, 8);
  EXPECT_TRUE(a.ViewInfo.Viewed);
  EXPECT_EQ(a.ViewInfo.Angle, 270);
  EXPECT_EQ(a.ViewInfo.ScalingRate, 1.5);
  EXPECT_TRUE(a.ViewInfo.IsInverted);
  EXPECT_EQ(a.ViewInfo.HorzScrollPos, -9);
  EXPECT_EQ(a.ViewInfo.VertScrollPos, 10);
  EXPECT_EQ(a.ViewInfo.HorzScrollRange, 11);
  EXPECT_EQ(a.ViewInfo.VertScrollRange, 12);

  const TQdFileItemData& b = list.Items[1];
  EXPECT_EQ(b.FileName, kFixtureName2);
  EXPECT_EQ(b.DisplayName, kFixtureDisplay2);
  EXPECT_FALSE(b.IsTruncated);
  EXPECT_EQ(b.FileSize, 100);
  EXPECT_EQ(b.TimeStamp, 0);
  EXPECT_EQ(b.Attribute, 0x20u);
  // The fixture stores 0xFF in the 1-byte signed form, which reads as -1.
  EXPECT_EQ(b.FileType, -1);
  EXPECT_EQ(b.IconIndex, -1);
  EXPECT_TRUE(b.ThumbnailBmp.empty());
  EXPECT_TRUE(b.IcoData.empty());
  // Compared by passing both through WriteViewInfo, which checks every field of the 62-byte block
  // at once. The fixture gave this item the initial view state.
  TQdViewInfo initial;
  InitViewInfo(initial);
  TFileListBytes initialBytes, readBytes;
  WriteViewInfo(initialBytes, initial);
  WriteViewInfo(readBytes, b.ViewInfo);
  EXPECT_EQ(readBytes, initialBytes);

  // Any difference in property order, form or presence would change these bytes.
  EXPECT_EQ(WriteList(list), bytes);
}

// A reader that keeps the pictures itself gets them as views into the bytes read: the
// very bytes the copying form gives, with nothing copied on the way, per item, and an
// item without pictures gets none (no view left over from the item before).
TEST(FileListStream, PictureBytesAreViewsIntoTheBytesReadItemByItem) {
  const std::vector<uint8_t> bytes = FixtureList(kOpaqueIco);
  const TReadList copied = ReadList(bytes);
  TFileListReader reader(bytes);
  ReadFileListHeader(reader);
  TFileItemPictureBytes pictures;
  // True when the span lies wholly inside the buffer being read. A copied picture would live in
  // its own allocation and fail this check.
  const auto inBytes = [&bytes](std::span<const uint8_t> view) {
    return view.data() >= bytes.data() && view.data() + view.size() <= bytes.data() + bytes.size();
  };

  // When a picture holder is given, the item's own picture vectors stay empty and the holder
  // receives spans instead.
  const TQdFileItemData a = reader.ReadItem(pictures);
  EXPECT_EQ(a.FileName, copied.Items[0].FileName);
  EXPECT_TRUE(a.ThumbnailBmp.empty());
  EXPECT_TRUE(a.IcoData.empty());
  EXPECT_TRUE(inBytes(pictures.ThumbnailBmp));
  EXPECT_TRUE(inBytes(pictures.IcoData));
  EXPECT_EQ(std::vector<uint8_t>(pictures.ThumbnailBmp.begin(), pictures.ThumbnailBmp.end()), copied.Items[0].ThumbnailBmp);
  EXPECT_EQ(std::vector<uint8_t>(pictures.IcoData.begin(), pictures.IcoData.end()), copied.Items[0].IcoData);

  // The same holder is reused here. Reading an item without pictures must reset both spans;
  // otherwise they would still point at the first item's bytes.
  const TQdFileItemData b = reader.ReadItem(pictures);
  EXPECT_EQ(b.FileName, copied.Items[1].FileName);
  EXPECT_TRUE(pictures.ThumbnailBmp.empty());
  EXPECT_TRUE(pictures.IcoData.empty());
  EXPECT_TRUE(reader.AtEnd());
}

// InitViewInfo must overwrite fields set before it, such as Angle 90 and TopLine 5, so the written
// block equals the fixture's initial state.
TEST(FileListStream, ViewStateIs62BytesWithTheInitialValues) {
  TQdViewInfo info;
  info.Angle = 90;
  info.TopLine = 5;
  InitViewInfo(info);
  TFileListBytes bytes;
  WriteViewInfo(bytes, info);
  TFixtureBytes expected;
  InitialViewInfo(expected);
  EXPECT_EQ(bytes.size(), kViewInfoSize);
  EXPECT_EQ(bytes, expected.Bytes);
}

// After a write and a read, an angle other than 0, 90, 180 or 270 becomes 0, and a rate that is
// not finite and positive becomes 1.0. The two are checked separately: 270 with -inf keeps 270 but
// resets the rate, while 45 with 0.0 resets both.
TEST(FileListStream, ImageStateOutsideItsValuesGetsTheInitialValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int32_t Angle;
    double Rate;
    int32_t WantAngle;
    double WantRate;
  } cases[] = {
      {0, 0.25, 0, 0.25},    {90, 2.0, 90, 2.0},  {180, 1e-9, 180, 1e-9}, {45, 0.0, 0, 1.0},
      {-90, -1.0, 0, 1.0},   {360, nan, 0, 1.0},  {271, inf, 0, 1.0},     {270, -inf, 270, 1.0},
  };
  for (const Case& c : cases) {
    TQdViewInfo info;
    info.Angle = c.Angle;
    info.ScalingRate = c.Rate;
    TFileListBytes bytes;
    WriteViewInfo(bytes, info);
    // ReadViewInfo takes a span of fixed extent, so first<kViewInfoSize>() fixes the length at
    // compile time.
    const TQdViewInfo read = ReadViewInfo(std::span<const uint8_t>(bytes).first<kViewInfoSize>());
    EXPECT_EQ(read.Angle, c.WantAngle) << c.Angle;
    EXPECT_EQ(read.ScalingRate, c.WantRate) << c.Rate;
  }
}

// The extended form is the 64-bit significand with an explicit leading bit, then 16 bits of sign
// and exponent biased by 16383, all little-endian. For 1.0 the significand is 0x8000000000000000
// and the top word is 0x3FFF. For -2.0 the exponent is 0x4000, and the sign bit makes it 0xC000.
TEST(FileListStream, ExtendedFloatKnownBytes) {
  struct Case {
    double Value;
    uint64_t Significand;
    uint16_t Top;
  } cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0x8000},
      {1.0, 0x8000000000000000, 0x3FFF},
      {-2.0, 0x8000000000000000, 0xC000},
      {45000.5, 0xAFC8800000000000, 0x400E},
      {std::numeric_limits<double>::denorm_min(), 0x8000000000000000, 16383 - 1074},
      {std::numeric_limits<double>::infinity(), 0x8000000000000000, 0x7FFF},
  };
  // The smallest subnormal, 2^-1074, comes out normalised with exponent 16383 - 1074, because the
  // extended exponent reaches far lower. Infinity keeps only the explicit bit under the all-ones
  // exponent.
  for (const Case& c : cases) {
    uint8_t bytes[10];
    DoubleToExtended(c.Value, bytes);
    TFixtureBytes want;
    want.U64(c.Significand).U16(c.Top);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10), want.Bytes) << c.Value;
    const double back = ExtendedToDouble(want.Bytes.data());
    EXPECT_EQ(back, c.Value);
    // signbit separates -0.0 from 0.0, which compare equal.
    EXPECT_EQ(std::signbit(back), std::signbit(c.Value));
  }
  // NaN is checked only as NaN, since it compares unequal to itself.
  uint8_t nanBytes[10];
  DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), nanBytes);
  EXPECT_TRUE(std::isnan(ExtendedToDouble(nanBytes)));
}

TEST(FileListStream, EveryFiniteDoubleSurvivesTheExtendedForm) {
  // The fixed seed makes any failure repeat. Each finite pattern must come back bit for bit.
  std::mt19937_64 random(12345);
  int tested = 0;
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    // Clearing the exponent while keeping the sign and fraction gives zero or a subnormal in one
    // draw out of four. Random 64-bit patterns would almost never produce these.
    if (i % 4 == 0) bits &= 0x800FFFFFFFFFFFFF;  // subnormals too
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // Infinities and NaNs are covered by the known-bytes test.
    if (!std::isfinite(value)) continue;
    uint8_t bytes[10];
    DoubleToExtended(value, bytes);
    const double back = ExtendedToDouble(bytes);
    uint64_t backBits;
    std::memcpy(&backBits, &back, sizeof backBits);
    ASSERT_EQ(backBits, bits) << value;
    ++tested;
  }
  // Only about one unmasked draw in 2048 has the all-ones exponent, so nearly all 200000 draws
  // reach the check.
  EXPECT_GT(tested, 100000);
}

TEST(FileListStream, ExtendedBeyondDoubleRoundsToNearest) {
  struct Case {
    uint64_t Significand;
    uint16_t Top;
    double Want;
  } cases[] = {
      // 1 + 2^-53 lies halfway: to the even neighbour 1; a bit more rounds up.
      {0x8000000000000400, 0x3FFF, 1.0},
      {0x8000000000000401, 0x3FFF, 1.0 + std::ldexp(1.0, -52)},
      {0x8000000000000C00, 0x3FFF, 1.0 + 2 * std::ldexp(1.0, -52)},
      // Beyond the double range.
      {0x8000000000000000, 0x7FFE, std::numeric_limits<double>::infinity()},
      {0x8000000000000000, 0x0001, 0.0},
  };
  // A double keeps 53 of the 64 significand bits, so the 11 dropped bits of 0x...400 are exactly
  // half a unit: a tie that stays at the even 1.0. With 0x...C00 the kept last bit is odd, so the
  // tie rounds up to 1 + 2^-51. Exponent 0x7FFE is far above the double range and gives infinity.
  // Exponent 0x0001 is far below the smallest subnormal and gives 0.
  for (const Case& c : cases) {
    TFixtureBytes bytes;
    bytes.U64(c.Significand).U16(c.Top);
    EXPECT_EQ(ExtendedToDouble(bytes.Bytes.data()), c.Want) << std::hex << c.Significand;
  }
}

// FileSize takes the narrowest signed form that holds it: type 2 for 1 byte, 3 for 2, 4 for 4 and
// 19 for 8. Each boundary is checked on both sides; for example, 127 takes one byte and 128 takes
// two.
TEST(FileListStream, IntegersTakeTheSmallestForm) {
  struct Case {
    int64_t Value;
    uint8_t Type;
    size_t Width;
  } cases[] = {
      {1, 2, 1},           {100, 2, 1},          {-128, 2, 1},           {127, 2, 1},
      {128, 3, 2},         {-129, 3, 2},         {32767, 3, 2},          {-32768, 3, 2},
      {32768, 4, 4},       {-32769, 4, 4},       {2147483647, 4, 4},     {-2147483648LL, 4, 4},
      {2147483648LL, 19, 8}, {3000000000LL, 19, 8}, {-2147483649LL, 19, 8},
  };
  for (const Case& c : cases) {
    TQdFileItemData item;
    item.FileSize = c.Value;
    TFileListBytes record;
    WriteFileItem(record, item);
    const std::vector<uint8_t> value = ValueAfter(record, "FileSize");
    ASSERT_FALSE(value.empty()) << c.Value;
    EXPECT_EQ(value[0], c.Type) << c.Value;
    int64_t read = 0;
    // On a little-endian host, the Width value bytes land in the low end of read. The sign is then
    // extended by hand.
    std::memcpy(&read, &value[1], c.Width);
    // value[Width] is the last value byte, because value[0] is the type. For -129 the bytes 0x7F
    // 0xFF read as 65407, and subtracting 65536 gives -129.
    if (c.Width < 8 && (value[c.Width] & 0x80)) read -= int64_t{1} << (8 * c.Width);
    EXPECT_EQ(read, c.Value);
    TFileListReader reader(record);
    // A bare record with no header reads as an item.
    EXPECT_EQ(reader.ReadItem().FileSize, c.Value);
  }
}

// Type 6 is ASCII of up to 255 bytes with a 1-byte length, 12 is longer ASCII with a 4-byte
// length, 20 is UTF-8 and 18 is UTF-16. Between 20 and 18 the shorter encoding wins, and a tie
// goes to 18. "a日" is 4 bytes either way, so it takes 18. "ab日" is 5 UTF-8 bytes against 6, so it
// takes 20. A lone surrogate has no UTF-8 form and stays as 18.
TEST(FileListStream, StringsTakeTheFormTheirUtf8LengthCallsFor) {
  struct Case {
    String Text;
    uint8_t Type;
  } cases[] = {
      {u"abc", 6},
      {String(255, u'x'), 6},
      {String(256, u'x'), 12},
      {u"café.txt", 20},
      {u"日本", 18},
      {u"a日", 18},   // 2 units, 4 bytes
      {u"ab日", 20},  // 3 units, 5 bytes
      {u"abc\xD800", 18},  // no UTF-8 form: kept exact
      {String(u"abc") + char16_t{0xDC00} + u"d", 18},
      {u"abcdef\xD83D\xDE00", 20},  // a pair is one 4-byte character
  };
  for (const Case& c : cases) {
    TQdFileItemData item;
    item.FileName = c.Text;
    TFileListBytes record;
    WriteFileItem(record, item);
    const std::vector<uint8_t> value = ValueAfter(record, "FileName");
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(value[0], c.Type) << ToUtf8(c.Text);
    TFileListReader reader(record);
    EXPECT_EQ(reader.ReadItem().FileName, c.Text);
  }
}

// In the expected bytes, false is type 8 and Attribute 0 takes one byte. FileType and IconIndex
// are -1, stored as 0xFF. The two zero bytes that follow end the property list and then the
// children, before the view state.
TEST(FileListStream, ItemCarriesItsFixedPropertiesAndOnlyTheOthersThatAreSet) {
  TQdFileItemData empty;
  TFileListBytes record;
  WriteFileItem(record, empty);
  for (const char* name : {"IsTruncated", "Attribute", "FileType", "IconIndex"})
    EXPECT_TRUE(HasProperty(record, name)) << name;
  for (const char* name : {"FileName", "DisplayName", "Ext", "FileSize", "TimeStamp",
                           "ThumbnailBmp.Data", "Ico.Data"})
    EXPECT_FALSE(HasProperty(record, name)) << name;

  TFixtureBytes want;
  want.RecordStart().Name("IsTruncated").U8(8).Name("Attribute").U8(2).U8(0);
  want.Name("FileType").U8(2).U8(0xFF).Name("IconIndex").U8(2).U8(0xFF).U8(0).U8(0);
  InitialViewInfo(want);
  EXPECT_EQ(record, want.Bytes);
}

// The header is four 32-bit words: list id, current item, image list, and folder length in UTF-16
// units. The folder follows, so "C:\写真" (5 units) gives 26 bytes. A default header reads back id
// and item index as -1.
TEST(FileListStream, ListWithoutItemsIs16BytesAndItsFolder) {
  TQdFileListHeader header;
  header.SrcDir = u"C:\\写真";
  TFileListBytes bytes;
  WriteFileListHeader(bytes, header);
  EXPECT_EQ(bytes.size(), 16u + 2 * header.SrcDir.size());
  TFileListReader reader(bytes);
  const TQdFileListHeader read = ReadFileListHeader(reader);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(read.ListId, -1);
  EXPECT_EQ(read.ItemIndex, -1);
  EXPECT_EQ(read.SrcDir, header.SrcDir);
}

// Non-finite values and values outside the range the cases bound read back as 0. The cases put the
// upper edge between 2958465.999 and 2958466.0, and accept -693593.0 while refusing -1e7. The
// in-range edge values survive exactly.
TEST(FileListStream, TimeStampThatIsNoDateReadsAsZero) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double value : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e7, 2958466.0}) {
    TQdFileItemData item;
    item.TimeStamp = value;
    TFileListBytes record;
    WriteFileItem(record, item);
    TFileListReader reader(record);
    EXPECT_EQ(reader.ReadItem().TimeStamp, 0) << value;
  }
  for (double value : {-693593.0, 1.0e-12, 2958465.999}) {
    TQdFileItemData item;
    item.TimeStamp = value;
    TFileListBytes record;
    WriteFileItem(record, item);
    TFileListReader reader(record);
    EXPECT_EQ(reader.ReadItem().TimeStamp, value);
  }
}

// Each malformed stream must raise EReadError with the common prefix and a phrase naming what was
// cut short, negative or too large.
TEST(FileListStream, CountsTheBytesCannotHoldAreRefusedByName) {
  // A valid header: id 1, item index 0, image list 0 and an empty folder.
  auto header = [](TFixtureBytes& b) { b.U32(1).U32(0).U32(0).U32(0); };
  // Puts props after a header and a record start. The record stays unterminated unless props ends
  // it.
  auto item = [&](std::function<void(TFixtureBytes&)> props) {
    TFixtureBytes b;
    header(b);
    b.RecordStart();
    props(b);
    return b.Bytes;
  };
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Fault;
  };
  // Counts are checked against the bytes left before anything is read, so a folder of 0x7FFFFFFF
  // units or a wide string of 0x40000000 units is refused as exceeding them. For the thumbnail,
  // the outer size N must be at least 4 and equal 4 plus the inner count M, as the fixture's
  // bmp.size() + 4 shows; the icon has only N. In "no end", FileType is read and then no byte
  // remains for the next name's length.
  const Case cases[] = {
      {"short header", TFixtureBytes().U32(1).U32(0).Bytes, "image list is cut short"},
      {"negative folder", TFixtureBytes().U32(1).U32(0).U32(0).U32(0xFFFFFFFF).Bytes, "folder length is negative"},
      {"folder beyond", TFixtureBytes().U32(1).U32(0).U32(0).U32(3).U32(0).Bytes, "folder length exceeds"},
      {"huge folder", TFixtureBytes().U32(1).U32(0).U32(0).U32(0x7FFFFFFF).Bytes, "folder length exceeds"},
      {"signature", [&] { TFixtureBytes b; header(b); b.Raw("TPF1").Bytes.resize(40); return b.Bytes; }(), "signature"},
      {"class name", [&] { TFixtureBytes b; header(b); b.Raw("TPF0").U8(200).Raw("TQd"); return b.Bytes; }(), "class name is cut short"},
      {"property name", item([](TFixtureBytes& b) { b.U8(50).Raw("File"); }), "property name is cut short"},
      {"no value type", item([](TFixtureBytes& b) { b.Name("FileName"); }), "value type is cut short"},
      {"value type", item([](TFixtureBytes& b) { b.Name("FileName").U8(7).U8(0); }), "unknown value type 7"},
      {"property", item([](TFixtureBytes& b) { b.Name("Colour").U8(2).U8(1); }), "unknown property Colour"},
      {"wide count", item([](TFixtureBytes& b) { b.Name("FileName").U8(18).U32(0x40000000).U16('a'); }), "string length exceeds"},
      {"negative count", item([](TFixtureBytes& b) { b.Name("FileName").U8(18).U32(0xFFFFFFFE); }), "string length is negative"},
      {"utf8 count", item([](TFixtureBytes& b) { b.Name("Ext").U8(20).U32(9).Raw("ab"); }), "string length exceeds"},
      {"long string", item([](TFixtureBytes& b) { b.Name("Ext").U8(12).U32(3).Raw("ab"); }), "string length exceeds"},
      {"short string", item([](TFixtureBytes& b) { b.Name("Ext").U8(6).U8(5).Raw("ab"); }), "string is cut short"},
      {"text as integer", item([](TFixtureBytes& b) { b.Name("FileName").U8(2).U8(1); }), "needs a text value"},
      {"integer as text", item([](TFixtureBytes& b) { b.Name("IconIndex").U8(6).U8(1).Raw("1"); }), "needs an integer value"},
      {"boolean", item([](TFixtureBytes& b) { b.Name("IsTruncated").U8(2).U8(1); }), "needs a Boolean value"},
      {"short integer", item([](TFixtureBytes& b) { b.Name("FileSize").U8(19).U32(1); }), "integer is cut short"},
      {"short time", item([](TFixtureBytes& b) { b.Name("TimeStamp").U8(5).U32(1); }), "time stamp is cut short"},
      {"thumbnail N", item([](TFixtureBytes& b) { b.Name("ThumbnailBmp.Data").U8(10).U32(100).U32(96); }), "binary data size exceeds"},
      {"thumbnail M", item([](TFixtureBytes& b) { b.Name("ThumbnailBmp.Data").U8(10).U32(6).U32(3).U16(0); }), "thumbnail's byte count"},
      {"thumbnail M huge", item([](TFixtureBytes& b) { b.Name("ThumbnailBmp.Data").U8(10).U32(4).U32(0xFFFFFFFC); }), "thumbnail's byte count"},
      {"thumbnail short N", item([](TFixtureBytes& b) { b.Name("ThumbnailBmp.Data").U8(10).U32(2).U16(0); }), "thumbnail's byte count"},
      {"icon N", item([](TFixtureBytes& b) { b.Name("Ico.Data").U8(10).U32(0x7FFFFFFF).U32(0); }), "binary data size exceeds"},
      {"icon negative", item([](TFixtureBytes& b) { b.Name("Ico.Data").U8(10).U32(0x80000000); }), "binary data size is negative"},
      {"binary as text", item([](TFixtureBytes& b) { b.Name("Ico.Data").U8(6).U8(0); }), "needs binary data"},
      {"no end", item([](TFixtureBytes& b) { b.Name("FileType").U8(2).U8(1); }), "property name length is cut short"},
      {"child", item([](TFixtureBytes& b) { b.U8(0).U8(1); }), "child components"},
      {"view state", item([](TFixtureBytes& b) { b.U8(0).U8(0).U32(0); }), "view state is cut short"},
  };
  for (const Case& c : cases) {
    const std::string message = ReadError(c.Bytes);
    EXPECT_NE(message.find("Cannot read file list: "), std::string::npos) << c.Name << ": " << message;
    EXPECT_NE(message.find(c.Fault), std::string::npos) << c.Name << ": " << message;
  }
}

// The reader sees no list boundary. After the first list's two items, it takes the second header's
// words as the start of a record and fails, so lists placed back to back need the framing tested
// below.
TEST(FileListStream, TwoListsReadAsOneFailAtTheSecondHeader) {
  const std::vector<uint8_t> one = FixtureList(kOpaqueIco);
  std::vector<uint8_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  TFileListReader reader(two);
  ReadFileListHeader(reader);
  reader.ReadItem();
  reader.ReadItem();
  EXPECT_THROW(reader.ReadItem(), EReadError);
}

// The payload is a 32-bit list count, then a 32-bit size and the bytes for each list. Lists are
// opaque here: {1, 2, 3} is not a valid list, and an empty one keeps its place. These three lists
// give 4 + 12 + the fixture size + 3 bytes.
TEST(FileListStream, FramedListsComeBackInOrder) {
  const std::vector<TFileListBytes> lists = {FixtureList(kOpaqueIco), {}, {1, 2, 3}};
  const TFileListBytes payload = BuildFileListManagerStream(lists);
  EXPECT_EQ(payload.size(), 4 + 3 * 4 + lists[0].size() + 3);
  std::vector<TFileListBytes> read;
  ForEachFramedList(payload, [&](std::span<const uint8_t> list) { read.emplace_back(list.begin(), list.end()); });
  EXPECT_EQ(read, lists);
}

// Each list is handed over as soon as its frame checks out, so a fault in a later frame arrives
// after the earlier lists are delivered; ListsBefore counts them. In "size beyond", the 1-byte
// first list is delivered before the second list's size of 50 exceeds what remains. A count of 3
// with 8 bytes left is refused before any delivery.
TEST(FileListStream, FramingFaultsAreRefusedAfterTheListsBeforeThem) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    size_t ListsBefore;
    const char* Fault;
  };
  const Case cases[] = {
      {"no count", {1, 0}, 0, "list count is cut short"},
      {"negative count", TFixtureBytes().U32(0xFFFFFFFF).Bytes, 0, "list count is negative"},
      {"count beyond", TFixtureBytes().U32(3).U32(0).U32(0).Bytes, 0, "list count exceeds"},
      {"huge count", TFixtureBytes().U32(0x7FFFFFFF).U32(0).Bytes, 0, "list count exceeds"},
      {"size beyond", TFixtureBytes().U32(2).U32(1).U8(9).U32(50).U32(0).Bytes, 1, "list size exceeds"},
      {"negative size", TFixtureBytes().U32(2).U32(0).U32(0x80000000).Bytes, 1, "list size is negative"},
      {"trailing", TFixtureBytes().U32(1).U32(1).U8(9).U8(0).Bytes, 1, "bytes follow the last list"},
  };
  for (const Case& c : cases) {
    size_t handed = 0;
    try {
      ForEachFramedList(c.Bytes, [&](std::span<const uint8_t>) { ++handed; });
      // Reaching this line means the bytes were accepted, and every case must throw.
      ADD_FAILURE() << c.Name << " read";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Fault), std::string::npos) << c.Name << ": " << e.what();
    }
    EXPECT_EQ(handed, c.ListsBefore) << c.Name;
  }
}

// Reads from the current position to the end. When the position already sits at the end, as after
// the first call, the whole stream comes back instead.
TEST(FileListStream, RestOfStreamFromItsPositionOrAllOfItAtTheEnd) {
  TMemoryStream stream;
  const uint8_t data[] = {1, 2, 3, 4, 5};
  stream.Write(data, 5);
  stream.SetPosition(2);
  EXPECT_EQ(ReadRestOfStream(stream), (TFileListBytes{3, 4, 5}));
  EXPECT_EQ(ReadRestOfStream(stream), (TFileListBytes{1, 2, 3, 4, 5}));
}

TEST(FileListPaths, FolderAndExtensionArithmetic) {
  EXPECT_EQ(IncludeTrailingBackslash(u"C:\\"), u"C:\\");
  EXPECT_EQ(IncludeTrailingBackslash(u"C:"), u"C:\\");
  EXPECT_EQ(IncludeTrailingBackslash(u"C:\\data"), u"C:\\data\\");
  EXPECT_EQ(ExcludeTrailingBackslash(IncludeTrailingBackslash(u"C:\\")), u"C:");
  EXPECT_EQ(ExcludeTrailingBackslash(u"C:\\data\\"), u"C:\\data");
  EXPECT_EQ(IncludeTrailingBackslash(u"C:\\") + u"name.txt", u"C:\\name.txt");

  // LowerExtension takes the text from the last dot in the final path part. A dot in a folder
  // name, or no dot after a drive colon, gives an empty result. Fullwidth letters are left as they
  // are, while "JPG" becomes ".jpg".
  struct Case {
    const char16_t* Name;
    const char16_t* Ext;
  } cases[] = {
      {u"a.TXT", u".txt"},   {u"archive.tar.GZ", u".gz"}, {u"noext", u""},
      {u"C:\\dir.d\\file", u""}, {u".hidden", u".hidden"}, {u"写真.JPG", u".jpg"},
      {u"Ａ.ＴＸＴ", u".ＴＸＴ"},  {u"C:x", u""},              {u"end.", u"."},
  };
  for (const Case& c : cases) EXPECT_EQ(LowerExtension(c.Name), String(c.Ext)) << ToUtf8(c.Name);
}

// kTicksPerDay is 86400 seconds times 10^7, so one tick is 100 ns. Tick 0 is day -109205, so day 0
// lies 109205 days later, and half a day of ticks adds 0.5.
TEST(FileListPaths, FileTicksCountFrom1601) {
  constexpr uint64_t kTicksPerDay = 864000000000ULL;
  EXPECT_EQ(FileTicksToDateTime(0), -109205.0);
  EXPECT_EQ(FileTicksToDateTime(109205 * kTicksPerDay), 0.0);
  // 2000-01-01 12:00 is day 36526.5.
  EXPECT_EQ(FileTicksToDateTime((109205 + 36526) * kTicksPerDay + kTicksPerDay / 2), 36526.5);
}

// Writers size their buffers by this bound: every record fits it, and a record with
// every property in its widest form (texts as UTF-16) fills it exactly.
TEST(FileListStream, ARecordFitsItsFixedBytesAndTwoBytesAUnitOfText) {
  const struct {
    String Text;
    bool Widest;
  } cases[] = {
      {u"C:\\plain.txt", false},
      {String(300, u'a'), false},
      {u"C:\\caf\u00e9.txt", false},
      {u"\u65e5\u672c\u8a9e", true},
      {String(1, static_cast<char16_t>(0xD800)), true},
  };
  for (const auto& c : cases) {
    TQdFileItemData item;
    item.FileName = c.Text;
    item.DisplayName = c.Text;
    item.Ext = c.Text;
    item.FileSize = int64_t{1} << 40;
    item.TimeStamp = 45000.5;
    item.Attribute = 0x80000000u;
    item.FileType = 1 << 20;
    item.IconIndex = 1 << 20;
    item.ThumbnailBmp = {1, 2, 3};
    item.IcoData = kOpaqueIco;
    TFileListBytes out;
    WriteFileItem(out, item);
    // Each of the three texts costs at most 2 bytes per UTF-16 unit, which gives 2 * 3 * size,
    // plus the picture bytes and the fixed part. Texts with no shorter form, such as CJK or a lone
    // surrogate, reach the bound exactly. Texts with ASCII in them fall below it.
    const size_t bound = kFileItemFixedBytes + 2 * 3 * c.Text.size() + item.ThumbnailBmp.size() + item.IcoData.size();
    if (c.Widest)
      EXPECT_EQ(out.size(), bound) << c.Text.size();
    else
      EXPECT_LE(out.size(), bound) << c.Text.size();
  }
}
