/*
 * Tests the path and menu-text helpers, the drop-files block builder and the file type detection
 * that reads a TMemoryStream. Most tests run a table of inputs and print the input through ToUtf8
 * when a result fails.
 */
#include "app/formats/KPLibText.h"

#include <gtest/gtest.h>

#include <cstring>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "platform/base/Stream.h"

namespace {

// A path counts as a drive root when it ends in a colon and no backslash comes before that colon.
// The text before the colon is not checked, so : and ab: also pass.
TEST(KPLibText, IsDriveRoot) {
  struct Case {
    const char16_t* Path;
    bool Expected;
  } cases[] = {
      {u"C:", true},        {u"C:\\", false}, {u"", false},       {u"C", false},
      {u"C:\\a:", false},   {u"\\\\srv", false}, {u":", true},     {u"ab:", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDriveRoot(c.Path), c.Expected) << ToUtf8(c.Path);
}

// DeleteAccelSuffix edits the string in place. It cuts the first group that opens with (& through
// its closing parenthesis. When there is no closing parenthesis, everything from the start of the
// group is cut.
TEST(KPLibText, DeleteAccelSuffix) {
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
  } cases[] = {
      {u"開く(&O)", u"開く"},
      {u"Open", u"Open"},
      {u"A(&B)C(&D)", u"AC(&D)"},  // only the first group
      {u"(&", u""},                // a cut-off group goes with what there is
      {u"x(&Y", u"x"},
      {u"a&b(c)", u"a&b(c)"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    String text = c.Text;
    DeleteAccelSuffix(text);
    EXPECT_EQ(text, String(c.Expected)) << ToUtf8(c.Text);
  }
}

// The extension runs from the last dot of the last name, so a dot in a directory gives no
// extension and .hidden is all extension. The directory keeps its trailing backslash only at a
// drive root such as C:\.
TEST(KPLibText, ExtractFileExtAndDir) {
  struct Case {
    const char16_t* Path;
    const char16_t* Ext;
    const char16_t* Dir;
  } cases[] = {
      {u"C:\\dir\\file.TXT", u".TXT", u"C:\\dir"},
      {u"C:\\dir.d\\file", u"", u"C:\\dir.d"},
      {u"C:\\file.tar.gz", u".gz", u"C:\\"},
      {u"C:file.x", u".x", u"C:"},
      {u"noext", u"", u""},
      {u"\\\\srv\\share\\a.b", u".b", u"\\\\srv\\share"},
      {u".hidden", u".hidden", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileExt(c.Path), String(c.Ext)) << ToUtf8(c.Path);
    EXPECT_EQ(ExtractFileDir(c.Path), String(c.Dir)) << ToUtf8(c.Path);
  }
}

TEST(KPLibText, DropFilesBlockBytes) {
  const std::vector<uint8_t> block = BuildDropFilesBlock(u"C:\\a\u3042");
  const uint8_t expected[] = {
      20, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF,
      'C', 0, ':', 0, '\\', 0, 'a', 0, 0x42, 0x30,  0, 0, 0, 0,
  };
  // The size counts the five UTF-16 units of the name plus two zero units, two bytes each, after a
  // 20-byte header.
  ASSERT_EQ(block.size(), (5u + 2u) * 2u + 20u);
  ASSERT_EQ(block.size(), sizeof(expected));
  EXPECT_EQ(std::memcmp(block.data(), expected, sizeof(expected)), 0);
}

TEST(KPLibText, DropFilesBlockOfEmptyName) {
  const std::vector<uint8_t> block = BuildDropFilesBlock(u"");
  ASSERT_EQ(block.size(), 24u);
  // With no name, only the two zero units follow the header.
  EXPECT_EQ(block[20] | block[21] | block[22] | block[23], 0);
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) { return list; }
// Copying stops at the first zero byte, so data that holds zeros goes through the initializer_list
// overload instead.
std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

TEST(KPLibText, DetectFileType) {
  std::vector<uint8_t> sjis = Bytes("abc ");
  for (uint8_t b : {0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x0D, 0x0A}) sjis.push_back(b);  // あいう
  std::vector<uint8_t> png = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0, 0x90, 0x77, 0x53, 0xDE});
  std::vector<uint8_t> binary = Bytes({0x00, 0x01, 0x02, 0x03, 0xFF, 0xFE, 0x00, 0x00, 0x10, 0x80, 0x00, 0x07});
  std::vector<uint8_t> pngAfterText = Bytes("plain text, then ");
  // The PNG bytes placed after plain text must give 0, so an image is recognised only at the start
  // of the stream.
  pngAfterText.insert(pngAfterText.end(), png.begin(), png.end());
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    int Expected;
  } cases[] = {
      {"empty", {}, 0},
      {"ascii", Bytes("hello\r\nworld\r\n"), 10},
      {"utf-8", Bytes("caf\xC3\xA9 \xE3\x81\x82\xE3\x81\x84\r\n"), 14},
      {"shift_jis", sjis, 11},
      {"text in no set", Bytes({'a', 0x85, 0xFD, 'b', 0xFE, 0xA1, 'c', 0x0D, 0x0A}), 11},
      {"png", png, 104},
      {"unknown binary", binary, 0},
      {"png not at the start", pngAfterText, 0},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    // Writing is skipped for empty data. The stream is then rewound, since Write leaves the
    // position at the end.
    if (!c.Data.empty()) stream.Write(c.Data.data(), static_cast<int32_t>(c.Data.size()));
    stream.SetPosition(0);
    EXPECT_EQ(DetectFileType(stream), c.Expected) << c.Name;
  }
}

TEST(KPLibText, TextInNoSetIsShiftJis) {
  // The fallback, not the detection, gives 11 here.
  const uint8_t bytes[] = {'a', 0x85, 0xFD, 'b', 0xFE, 0xA1, 'c', 0x0D, 0x0A};
  TMemoryStream stream;
  stream.Write(bytes, sizeof(bytes));
  // The bytes pass as text even though no character set is found for them.
  ASSERT_TRUE(IsTextStream(stream));
  ASSERT_EQ(DetectCharacterSet(stream), -1);
  EXPECT_EQ(DetectFileType(stream), 11);
}

}  // namespace
