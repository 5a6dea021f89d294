#pragma once
// A file list written byte by byte from the stream's layout, without the codec's writer:
// a header with a folder and two items that between them use every value form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/String.h"

class TFixtureBytes {
 public:
  std::vector<uint8_t> Bytes;

  TFixtureBytes& U8(uint8_t v) {
    Bytes.push_back(v);
    return *this;
  }
  TFixtureBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  TFixtureBytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
  TFixtureBytes& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
  TFixtureBytes& Raw(std::string_view s) {
    Bytes.insert(Bytes.end(), s.begin(), s.end());
    return *this;
  }
  TFixtureBytes& Raw(const std::vector<uint8_t>& b) {
    Bytes.insert(Bytes.end(), b.begin(), b.end());
    return *this;
  }
  TFixtureBytes& Utf16(StringView s) {
    for (char16_t c : s) U16(c);
    return *this;
  }
  // A property's name: its length byte, then the name.
  TFixtureBytes& Name(std::string_view s) { return U8(static_cast<uint8_t>(s.size())).Raw(s); }
  TFixtureBytes& RecordStart() { return Raw("TPF0").Name("TQdFileItem").U8(0); }
};

// A 1 x 1 24-bit BMP file (58 bytes) of one blue pixel.
inline std::vector<uint8_t> TinyBmp() {
  TFixtureBytes b;
  b.Raw("BM").U32(58).U32(0).U32(54);
  b.U32(40).U32(1).U32(1).U16(1).U16(24).U32(0).U32(4).U32(0).U32(0).U32(0).U32(0);
  b.U8(0xFF).U8(0).U8(0).U8(0);  // blue, green, red, row padding
  return b.Bytes;
}

inline const String kFixtureName1 = u"C:\\日本語のテスト.txt";    // 14 units, 28 UTF-8 bytes: type 18
inline const String kFixtureDisplay1 = u"日本語のテスト.txt";     // 11 units, 25 bytes: type 18
inline const String kFixtureName2 = u"C:\\" + String(300, u'a');  // ASCII over 255: type 12
inline const String kFixtureDisplay2 = u"café.txt";               // 8 units, 9 bytes: type 20

// The 62-byte view state of the first item, each field a value of its own.
inline void FixtureViewInfo(TFixtureBytes& b) {
  b.U64(0x123456789A);                 // CurrentAddress
  b.U32(3).U32(4);                     // LeftCol, TopRow
  b.U32(5).U32(6);                     // ColumnLineCoord
  b.U32(7).U32(8);                     // LeftColumn, TopLine
  b.U8(1);                             // Viewed
  b.U32(270);                          // Angle
  b.U64(0x3FF8000000000000);           // ScalingRate 1.5
  b.U8(1);                             // IsInverted
  b.U32(static_cast<uint32_t>(-9)).U32(10).U32(11).U32(12);  // scroll positions, ranges
}

// The initial view state.
inline void InitialViewInfo(TFixtureBytes& b) {
  b.U64(0).U32(1).U32(1).U32(0).U32(0).U32(0).U32(0).U8(0).U32(0).U64(0x3FF0000000000000).U8(0);
  b.U32(0).U32(0).U32(0).U32(0);
}

// The first item's record with the icon file given.
inline void FixtureItem1(TFixtureBytes& b, const std::vector<uint8_t>& ico) {
  const std::vector<uint8_t> bmp = TinyBmp();
  b.RecordStart();
  b.Name("FileName").U8(18).U32(static_cast<uint32_t>(kFixtureName1.size())).Utf16(kFixtureName1);
  b.Name("DisplayName").U8(18).U32(static_cast<uint32_t>(kFixtureDisplay1.size())).Utf16(kFixtureDisplay1);
  b.Name("IsTruncated").U8(9);
  b.Name("Ext").U8(6).U8(4).Raw(".txt");
  b.Name("FileSize").U8(19).U64(3000000000);
  // 45000.5: significand 0xAFC8800000000000, exponent 15 + 16383.
  b.Name("TimeStamp").U8(5).U64(0xAFC8800000000000).U16(0x400E);
  b.Name("Attribute").U8(3).U16(0x2022);
  b.Name("FileType").U8(2).U8(104);
  b.Name("ThumbnailBmp.Data").U8(10).U32(static_cast<uint32_t>(bmp.size() + 4)).U32(static_cast<uint32_t>(bmp.size())).Raw(bmp);
  b.Name("Ico.Data").U8(10).U32(static_cast<uint32_t>(ico.size())).Raw(ico);
  b.Name("IconIndex").U8(4).U32(70000);
  b.U8(0).U8(0);
  FixtureViewInfo(b);
}

inline void FixtureItem2(TFixtureBytes& b) {
  b.RecordStart();
  b.Name("FileName").U8(12).U32(static_cast<uint32_t>(kFixtureName2.size())).Raw(std::string(ToUtf8(kFixtureName2)));
  b.Name("DisplayName").U8(20).U32(9).Raw("caf\xC3\xA9.txt");
  b.Name("IsTruncated").U8(8);
  b.Name("Ext").U8(6).U8(4).Raw(".txt");
  b.Name("FileSize").U8(2).U8(100);
  b.Name("Attribute").U8(2).U8(0x20);
  b.Name("FileType").U8(2).U8(0xFF);
  b.Name("IconIndex").U8(2).U8(0xFF);
  b.U8(0).U8(0);
  InitialViewInfo(b);
}

// List id 7, item 1 current, image list 0x12345678, folder "C:", then the two items.
inline std::vector<uint8_t> FixtureList(const std::vector<uint8_t>& ico) {
  TFixtureBytes b;
  b.U32(7).U32(1).U32(0x12345678).U32(2).Utf16(u"C:");
  FixtureItem1(b, ico);
  FixtureItem2(b);
  return b.Bytes;
}
