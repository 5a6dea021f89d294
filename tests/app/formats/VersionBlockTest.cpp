/*
 * Tests the version-block reader against blocks from the builder. The fixed information,
 * translation list and string values are each read on their own, and TQdVersionBlock combines
 * them. The tests cover well-formed blocks, every truncation, a corrupted length word in one node,
 * a key running past its node, unterminated text and deep nesting. TExact places each input in a
 * heap block of exactly its size, so a read past the end lands outside the allocation.
 */
#include "app/formats/VersionBlock.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Exception.h"
#include "tests/app/formats/VersionBlockBuilder.h"

namespace {

using namespace version_test;

// The bytes in a heap block of exactly their size, so that a read past them is caught.
class TExact {
 public:
  explicit TExact(const std::vector<uint8_t>& bytes) : FSize(bytes.size()), FData(std::make_unique<uint8_t[]>(bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), FData.get());
  }
  std::span<const uint8_t> Span() const { return {FData.get(), FSize}; }

 private:
  size_t FSize;
  std::unique_ptr<uint8_t[]> FData;
};

// Returns the message of the Exception the read throws, or an empty string if the read succeeds.
String FixedError(std::span<const uint8_t> block) {
  try {
    ReadFixedFileInfo(block);
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

TEST(VersionBlockTest, WellFormedBlockAnswersTheThreeQueries) {
  const TFixture f = MakeBlock(true, true, true);
  const TVsFixedFileInfo info = ReadFixedFileInfo(f.Bytes);
  EXPECT_EQ(0xFEEF04BDu, info.dwSignature);
  EXPECT_EQ(uint32_t{5 << 16 | 6}, info.dwProductVersionMS);
  EXPECT_EQ(uint32_t{70 << 16 | 800}, info.dwProductVersionLS);
  EXPECT_EQ(4u, info.dwFileOS);
  // Language 0x0411 and code page 0x04B0 come back packed as 0x04B00411, with the code page high.
  EXPECT_EQ(std::vector<uint32_t>{0x04B00411}, ReadTranslations(f.Bytes));
  // The text puts the language first: four hex digits each.
  EXPECT_EQ(u"041104B0", TranslationText(0x04B00411));
  EXPECT_EQ(u"1.2.3", ReadStringValue(f.Bytes, u"041104B0", u"ProductVersion"));
  // Table names and keys match regardless of case.
  EXPECT_EQ(u"ビューア", ReadStringValue(f.Bytes, u"041104b0", u"filedescription"));
  // A table or key that is not in the block gives an empty string rather than an error.
  EXPECT_EQ(u"", ReadStringValue(f.Bytes, u"040904B0", u"ProductVersion"));
  EXPECT_EQ(u"", ReadStringValue(f.Bytes, u"041104B0", u"LegalCopyright"));

  const TQdVersionBlock block(f.Bytes);
  ASSERT_TRUE(block.HasInfo());
  EXPECT_EQ(1, block.GetTranslationCount());
  EXPECT_EQ(u"041104B0", block.GetTranslationString(0));
  EXPECT_EQ(u"1.2.3", block.GetProductVersionText(0));
}

TEST(VersionBlockTest, ProductVersionTextByWhatTheBlockHas) {
  struct TCase {
    const char* name;
    bool strings, productVersion, translation;
    const char16_t* expected;
  } cases[] = {
      {"no translation: the fixed numbers", true, true, false, u"5.6.70.800"},
      {"no translation and no strings", false, false, false, u"5.6.70.800"},
      {"translation without ProductVersion", true, false, true, u""},
      {"translation without any strings", false, false, true, u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TQdVersionBlock block(MakeBlock(c.strings, c.productVersion, c.translation).Bytes);
    EXPECT_EQ(c.expected, block.GetProductVersionText(0));
  }
  // An empty block has no information, and its text is a fixed phrase.
  EXPECT_EQ(u"No Version Information", TQdVersionBlock({}).GetProductVersionText(0));
  EXPECT_FALSE(TQdVersionBlock({}).HasInfo());
}

TEST(VersionBlockTest, EveryTruncationFailsEveryQuery) {
  const TFixture f = MakeBlock(true, true, true);
  // Every size from zero up to one byte short of the full block is tried.
  for (size_t size = 0; size < f.Bytes.size(); ++size) {
    SCOPED_TRACE(size);
    const TExact exact(std::vector<uint8_t>(f.Bytes.begin(), f.Bytes.begin() + static_cast<ptrdiff_t>(size)));
    EXPECT_EQ(u"Cannot Read FixedFileInfo", FixedError(exact.Span()));
    EXPECT_TRUE(ReadTranslations(exact.Span()).empty());
    EXPECT_EQ(u"", ReadStringValue(exact.Span(), u"041104B0", u"ProductVersion"));
  }
}

TEST(VersionBlockTest, FixedInformationOfAnotherSizeIsRefused) {
  // The fixed information is 48 bytes, which the reader does not accept as the fixed-info size.
  TNode root{u"VS_VERSION_INFO", FixedInfo(1, 2), 48, false, {}};
  root.Value.resize(48);
  std::vector<uint8_t> bytes;
  std::map<String, size_t> at;
  Emit(root, bytes, at);
  EXPECT_EQ(u"FixedFileInfo Record Wrong Size", FixedError(bytes));
  // The constructor throws as well, so a TQdVersionBlock requires fixed information of the
  // expected size.
  EXPECT_THROW(TQdVersionBlock{bytes}, Exception);
}

// A stored field of one node is changed; the queries through that node fail with their
// failed results, the others still answer, and nothing outside the block is read.
TEST(VersionBlockTest, LyingLengthsFailOnlyTheQueriesThroughThem) {
  // The byte offsets of two header words within a node.
  enum TField { wLength = 0, wValueLength = 2 };
  struct TCase {
    const char* name;
    const char16_t* node;
    TField field;
    int value;  // < 0: the node's own field plus -value
    // The three flags say which query still succeeds. Faults in the root break all three, faults
    // in the string table break only the version, and faults under VarFileInfo break only the
    // translations.
    bool fixedOk, translationsOk, versionOk;
  } cases[] = {
      {"root longer than the bytes", u"VS_VERSION_INFO", wLength, -4, false, false, false},
      {"root shorter than its fixed information", u"VS_VERSION_INFO", wLength, 40, false, false, false},
      {"root of length zero", u"VS_VERSION_INFO", wLength, 0, false, false, false},
      {"fixed information past the root", u"VS_VERSION_INFO", wValueLength, 0xFFF0, false, false, false},
      {"string longer than its table", u"ProductVersion", wLength, 0x400, true, true, false},
      {"string value longer than its node", u"ProductVersion", wValueLength, 30, true, true, false},
      {"string of length zero ends the table", u"FileDescription", wLength, 0, true, true, false},
      {"string shorter than its header", u"FileDescription", wLength, 2, true, true, false},
      {"key without its end inside the node", u"FileDescription", wLength, 10, true, true, false},
      {"table longer than the string list", u"041104B0", wLength, -2, true, true, false},
      {"translation value past its node", u"Translation", wValueLength, 8, true, false, true},
      {"translation node past the block", u"VarFileInfo", wLength, -8, true, false, true},
  };
  const TFixture f = MakeBlock(true, true, true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = f.Bytes;
    const size_t at = f.At.at(c.node) + c.field;
    // The stored word, read low byte first. A negative case value adds its magnitude to it: for
    // example, -4 on the root's length claims 4 bytes past the end.
    const int old = bytes[at] | bytes[at + 1] << 8;
    Put16(bytes, at, static_cast<uint16_t>(c.value < 0 ? old - c.value : c.value));
    const TExact exact(bytes);
    EXPECT_EQ(c.fixedOk ? u"" : u"Cannot Read FixedFileInfo", FixedError(exact.Span()));
    EXPECT_EQ(c.translationsOk ? 1u : 0u, ReadTranslations(exact.Span()).size());
    EXPECT_EQ(c.versionOk ? u"1.2.3" : u"", ReadStringValue(exact.Span(), u"041104B0", u"ProductVersion"));
  }
}

TEST(VersionBlockTest, KeyRunningPastItsNodeFailsTheQuery) {
  // The node ends inside its key; the bytes after it would complete the name.
  TFixture f = MakeBlock(true, true, true);
  const size_t at = f.At.at(u"FileDescription");
  // A length of 10 covers the 6-byte header and only two of the key's characters.
  Put16(f.Bytes, at, 10);
  Put16(f.Bytes, at + 2, 0);
  TVersionValue value;
  // The table above the broken node is still found.
  EXPECT_TRUE(VersionQueryValue(f.Bytes, u"\\StringFileInfo\\041104B0", value));
  EXPECT_FALSE(VersionQueryValue(f.Bytes, u"\\StringFileInfo\\041104B0\\FileDescription", value));
}

TEST(VersionBlockTest, TextWithoutItsZeroStopsAtItsNode) {
  // The last value of the block has no terminating zero: its text ends with its node.
  TNode value = TextValue(u"ProductVersion", u"9.8");
  // Six bytes hold "9.8" without its zero, and ValueLength says 3 characters.
  value.Value.resize(6);
  value.ValueLength = 3;
  TNode root{u"VS_VERSION_INFO", FixedInfo(1, 2), kFixedFileInfoSize, false, {}};
  root.Children.push_back(Parent(u"StringFileInfo", {Parent(u"041104B0", {value})}));
  std::vector<uint8_t> bytes;
  std::map<String, size_t> at;
  Emit(root, bytes, at);
  const TExact exact(bytes);
  EXPECT_EQ(u"9.8", ReadStringValue(exact.Span(), u"041104B0", u"ProductVersion"));
}

TEST(VersionBlockTest, PathsDeeperThanAnyBlockFail) {
  // Nine nested nodes all named "a": the reader stops descending before the ninth.
  TNode node = TextValue(u"a", u"deep");
  // Eight wraps around the text node give nine nested nodes named "a" below the root.
  for (int i = 0; i < 8; ++i) node = Parent(u"a", {node});
  TNode root{u"VS_VERSION_INFO", FixedInfo(1, 2), kFixedFileInfoSize, false, {node}};
  std::vector<uint8_t> bytes;
  std::map<String, size_t> at;
  Emit(root, bytes, at);
  TVersionValue value;
  EXPECT_TRUE(VersionQueryValue(bytes, u"\\a\\a\\a\\a\\a\\a\\a\\a", value));
  EXPECT_FALSE(VersionQueryValue(bytes, u"\\a\\a\\a\\a\\a\\a\\a\\a\\a", value));
}

}  // namespace
