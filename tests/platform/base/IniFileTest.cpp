/*
 * Checks TIniFile, which reads and writes UTF-16 little-endian text behind a byte order mark.
 * Local helpers build such bytes from text. The tests cover the written layout and section order,
 * lookups that ignore case, round trips to identical bytes, and parsing of comments, trimming,
 * repeated sections and repeated keys. Further tests remove sections and keys, show that line
 * breaks inside values cannot create new lines, and feed in truncated input, other encodings, NUL
 * characters and 50 MiB lines that must be read in one pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/IniFile.h"

namespace {

// Each unit is written low byte first, after FF FE when bom is set. For example, 'A' becomes 41
// 00.
std::vector<uint8_t> Utf16Le(const std::u16string& s, bool bom = true) {
  const size_t start = bom ? 2 : 0;
  std::vector<uint8_t> out(start + 2 * s.size());
  // The comma operator sets both mark bytes in one statement.
  if (bom) out[0] = 0xFF, out[1] = 0xFE;
  for (size_t i = 0; i < s.size(); ++i) {
    out[start + 2 * i] = static_cast<uint8_t>(s[i] & 0xFF);
    out[start + 2 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
  }
  return out;
}

// Parses a byte buffer through FromBytes.
TIniFile Read(const std::vector<uint8_t>& bytes) { return TIniFile::FromBytes(bytes.data(), bytes.size()); }
// Parses text directly, with a mark unless bom is false.
TIniFile Read(const std::u16string& text, bool bom = true) { return Read(Utf16Le(text, bom)); }

}  // namespace

TEST(IniFile, WritesBomCrLfAndFirstSeenOrder) {
  TIniFile ini;
  ini.WriteString(u"B", u"x", u"1");
  ini.WriteString(u"A", u"y", u"2");
  // Section names match regardless of case, so "b" joins B and the first spelling is the one
  // written.
  ini.WriteString(u"b", u"Z", u"3");  // same section, other case
  // X matches x, so x's value is replaced where it stands, and the key is still written as x.
  ini.WriteString(u"B", u"X", u"4");  // replaces x in place
  // Sections appear in the order they were first written. Every line ends in CRLF, and a blank
  // line follows each section.
  EXPECT_EQ(ini.ToBytes(), Utf16Le(u"[B]\r\nx=4\r\nZ=3\r\n\r\n[A]\r\ny=2\r\n\r\n"));
}

TEST(IniFile, WrittenFileReadsBackToTheSameBytes) {
  TIniFile ini;
  ini.WriteString(u"MainForm", u"Left", u"-12");
  ini.WriteString(u"言語", u"ファイル", u"C:\\Lang\\日本語.lang");
  ini.WriteString(u"Empty", u"Key", u"");
  // A value with spaces and '=' checks that reading keeps everything after the first '='.
  ini.WriteString(u"MainForm", u"Top", u"a = b");
  std::vector<uint8_t> bytes = ini.ToBytes();
  TIniFile again = Read(bytes);
  // Reading and writing again gives the same bytes, so nothing is lost or reordered.
  EXPECT_EQ(again.ToBytes(), bytes);
  EXPECT_EQ(again.ReadString(u"mainform", u"TOP", u"?"), u"a = b");
  EXPECT_EQ(again.ReadString(u"言語", u"ファイル", u"?"), u"C:\\Lang\\日本語.lang");
  // An empty value still exists. Reading it gives "", not the default.
  EXPECT_TRUE(again.ValueExists(u"Empty", u"Key"));
  EXPECT_EQ(again.ReadString(u"Empty", u"Key", u"?"), u"");
}

TEST(IniFile, ReadsTheTextFormat) {
  // Lines may end in CRLF, LF or a lone CR. Lines before any section, lines starting with ';'
  // after leading blanks, and lines without '=' are skipped. Names and values are trimmed, so "[
  // Sec ]" names the section Sec.
  TIniFile ini = Read(
      u"orphan=before any section\r\n"
      u"; comment=not a key\n"
      u"  [ Sec ]  \r"
      u"  Key  =  some value = more  \r\n"
      u"\r\n"
      u"no equals sign\r\n"
      u"  ;indented comment=x\n"
      u"Other=1",
      /*bom=*/false);
  EXPECT_EQ(ini.Sections(), std::vector<String>{u"Sec"});
  EXPECT_EQ(ini.Keys(u"SEC"), (std::vector<String>{u"Key", u"Other"}));
  // Only the first '=' splits the line, and the later one stays in the value.
  EXPECT_EQ(ini.ReadString(u"sec", u"KEY", u""), u"some value = more");
  EXPECT_EQ(ini.ReadString(u"Sec", u"Other", u""), u"1");
  EXPECT_FALSE(ini.ValueExists(u"Sec", u"orphan"));
  EXPECT_EQ(ini.ReadString(u"Sec", u"Missing", u"def"), u"def");
  EXPECT_EQ(ini.ReadString(u"Missing", u"Key", u"def"), u"def");
}

TEST(IniFile, RepeatedSectionContinuesAndRepeatedKeyKeepsFirstValue) {
  // The second header [a] continues A. K=9 is ignored because k already holds 1, and the written
  // file merges both parts under the first header.
  TIniFile ini = Read(u"[A]\r\nk=1\r\n[B]\r\nm=2\r\n[a]\r\nK=9\r\nn=3\r\n");
  EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"A", u"n", u""), u"3");
  EXPECT_EQ(ini.ToBytes(), Utf16Le(u"[A]\r\nk=1\r\nn=3\r\n\r\n[B]\r\nm=2\r\n\r\n"));
}

TEST(IniFile, EraseSectionAndDeleteKey) {
  TIniFile ini = Read(u"[A]\r\nk=1\r\nm=2\r\nn=3\r\n[B]\r\nx=1\r\n[C]\r\ny=1\r\n");
  // Section and key names given in another case still find their targets.
  ini.DeleteKey(u"a", u"M");
  ini.EraseSection(u"b");
  EXPECT_FALSE(ini.SectionExists(u"B"));
  EXPECT_EQ(ini.Keys(u"A"), (std::vector<String>{u"k", u"n"}));
  EXPECT_EQ(ini.ReadString(u"A", u"n", u""), u"3");  // the index follows the removal
  EXPECT_EQ(ini.ReadString(u"C", u"y", u""), u"1");
  ini.WriteString(u"B", u"x", u"2");  // comes back at the end
  EXPECT_EQ(ini.Sections(), (std::vector<String>{u"A", u"C", u"B"}));
}

TEST(IniFile, LineBreaksInWrittenTextCannotForgeLines) {
  TIniFile ini;
  // The value holds CRLF and a section header.
  ini.WriteString(u"S", u"Path", u"x\r\n[Other]\r\nEvil=1");
  TIniFile again = Read(ini.ToBytes());
  // After the round trip there is no Other section and no Evil key, and S holds only Path.
  EXPECT_FALSE(again.SectionExists(u"Other"));
  EXPECT_EQ(again.Keys(u"S"), std::vector<String>{u"Path"});
  // Writing the read-back file again gives the same bytes.
  EXPECT_EQ(again.ToBytes(), ini.ToBytes());
}

TEST(IniFile, TruncatedFiles) {
  std::vector<uint8_t> bytes = Utf16Le(u"[S]\r\nA=1\r\nB=value");
  // An odd last byte is dropped; the text before it stands.
  std::vector<uint8_t> odd = bytes;
  odd.push_back(0x41);
  EXPECT_EQ(Read(odd).ReadString(u"S", u"B", u""), u"value");
  // Cut inside the last line, half a character: the cut value is what is there.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 5);
  TIniFile c = Read(cut);
  EXPECT_EQ(c.ReadString(u"S", u"A", u""), u"1");
  EXPECT_EQ(c.ReadString(u"S", u"B", u""), u"va");
  // Cut inside a header: no section, no keys.
  std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 6);
  EXPECT_TRUE(Read(header).Sections().empty());
  EXPECT_TRUE(TIniFile::FromBytes(nullptr, 0).Sections().empty());
  // A single byte is only half a unit, so nothing is read.
  EXPECT_TRUE(Read(std::vector<uint8_t>{0xFF}).Sections().empty());
}

TEST(IniFile, OtherEncodingsFindNoKeys) {
  // The same text as UTF-8, UTF-8 with a mark, and big-endian UTF-16 with and without a mark: in
  // none of them is a section or key found.
  const std::string text = "[S]\r\nKey=Value\r\n[T]\nK=V\n";
  std::vector<uint8_t> utf8(text.begin(), text.end());
  std::vector<uint8_t> utf8bom = {0xEF, 0xBB, 0xBF};
  utf8bom.insert(utf8bom.end(), text.begin(), text.end());
  std::vector<uint8_t> be = {0xFE, 0xFF};
  for (char ch : text) {
    be.push_back(0);
    be.push_back(static_cast<uint8_t>(ch));
  }
  std::vector<uint8_t> beNoBom(be.begin() + 2, be.end());
  for (const auto& bytes : {utf8, utf8bom, be, beNoBom}) {
    TIniFile ini = Read(bytes);
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_FALSE(ini.ValueExists(u"S", u"Key"));
  }
}

TEST(IniFile, NulCharactersAreOrdinaryText) {
  // The explicit length keeps the embedded NULs. The key "K\0" trims to K, and the line holding
  // only a NUL trims to empty.
  TIniFile ini = Read(std::u16string(u"[S\0x]\r\nK\0=V\0W\r\n\0\r\n[S]\r\nA=1\r\n", 28));
  EXPECT_EQ(ini.Sections(), (std::vector<String>{String(u"S\0x", 3), u"S"}));
  // Trimming takes a NUL at either end like any control character.
  EXPECT_EQ(ini.ReadString(String(u"S\0x", 3), u"K", u""), String(u"V\0W", 3));
  EXPECT_EQ(ini.ReadString(u"S", u"A", u""), u"1");
  EXPECT_EQ(Read(ini.ToBytes()).ToBytes(), ini.ToBytes());
}

// A quadratic reader would not finish these within the test's time.
TEST(IniFile, FiftyMebibyteLinesReadInOnePass) {
  const size_t units = 25u << 20;  // 50 MiB of UTF-16
  std::u16string value(units, u'v');
  TIniFile ini = Read(u"[S]\r\nK=" + value + u"\r\nL=2\r\n");
  EXPECT_EQ(ini.ReadString(u"S", u"K", u"").size(), units);
  EXPECT_EQ(ini.ReadString(u"S", u"L", u""), u"2");

  // A 50 MiB line of '[' with one '=' in the middle is a key line, not a header. The lone CR ends
  // it, so L=3 is found as the second key.
  std::u16string noise(units, u'[');
  noise[units / 2] = u'=';
  TIniFile noisy = Read(u"[S]\r\n" + noise + u"\rL=3");
  EXPECT_EQ(noisy.Keys(u"S").size(), 2u);
  EXPECT_EQ(noisy.ReadString(u"S", u"L", u""), u"3");
}
