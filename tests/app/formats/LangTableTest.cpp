/*
 * Checks the built-in language table: the language file it writes, the texts read back from a
 * TIniFile, and the formatting of message patterns. LangEntries lists each section and key with a
 * built-in default and a file text. DefaultLangFileLines and DefaultLangFileBytes render those
 * entries as a file. LangText reads a key and falls back to the built-in text when the key is
 * absent. LangFormat takes a pattern from the file plus the built-in one, and uses the built-in
 * wording when the file's pattern does not fit the arguments.
 */
#include "app/formats/LangTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/base/IniFile.h"

namespace {

// Parses the bytes as a whole INI file.
TIniFile IniOf(const std::vector<uint8_t>& bytes) { return TIniFile::FromBytes(bytes.data(), bytes.size()); }

// A language file of the given lines, as the program writes such files.
TIniFile IniOfLines(const std::vector<String>& lines) {
  // The file starts with the FF FE byte order mark. Each UTF-16 unit is written low byte first,
  // and every line ends with CR LF.
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (const String& line : lines)
    for (char16_t c : line + u"\r\n") {
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
  return IniOf(bytes);
}

TEST(LangTableTest, BuiltinFileHasItsLinesSectionsAndKeys) {
  const std::vector<String> lines = DefaultLangFileLines();
  // The first seven lines form a header of semicolon-prefixed lines between two rule lines, each
  // rule a semicolon followed by 78 dashes.
  ASSERT_EQ(lines.size(), 206u);
  const String rule = u";" + String(78, u'-');
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[1], u";[General]");
  EXPECT_EQ(lines[2], u";FileName=KP日本語_かな.lang");
  EXPECT_EQ(lines[3], u";Charset=UTF-16");
  EXPECT_EQ(lines[4], u";Description=日本語_かな");
  EXPECT_EQ(lines[5], rule);
  EXPECT_EQ(lines[6], u"");
  EXPECT_EQ(lines[7], u"[Application]");
  EXPECT_EQ(lines[8], u"Application.Title=KolaPeek2");
  EXPECT_EQ(lines.back(), u"");

  std::vector<String> headers;
  int keys = 0;
  int empty = 0;
  // From the first section on, each line must be empty, a section header or a key. The counts of
  // 181 keys, 9 empty lines and 9 headers add up to the 199 lines after the header block.
  for (size_t i = 7; i < lines.size(); ++i) {
    if (lines[i].empty()) ++empty;
    else if (lines[i].front() == u'[') headers.push_back(lines[i]);
    else if (lines[i].find(u'=') != String::npos) ++keys;
    else ADD_FAILURE() << "unexpected line " << ToUtf8(lines[i]);
  }
  EXPECT_EQ(keys, 181);
  EXPECT_EQ(empty, 9);
  const std::vector<String> expected = {u"[Application]",  u"[MainForm]",    u"[Lang: Button]",
                                        u"[Lang: Msg]",    u"[Lang: Filter]", u"[ConfigCustomRateForm]",
                                        u"[OptionForm]",   u"[ConfigShortcutForm]", u"[AboutForm]"};
  EXPECT_EQ(headers, expected);
  // There is one table entry for each key line in the file.
  EXPECT_EQ(LangEntries().size(), 181u);
}

TEST(LangTableTest, BuiltinFileBytesAreUtf16WithCrLfAndTheSameEveryTime) {
  const std::vector<uint8_t> bytes = DefaultLangFileBytes();
  // Two calls must give identical bytes.
  EXPECT_EQ(bytes, DefaultLangFileBytes());
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes.size() % 2, 0u);
  String text;
  // Rebuilds each UTF-16 unit from its low and high byte, skipping the two-byte mark at the start.
  for (size_t i = 2; i < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  String joined;
  for (const String& line : DefaultLangFileLines()) joined += line + u"\r\n";
  EXPECT_EQ(text, joined);
  // No bare line breaks anywhere.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 206);
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\r'), 206);
}

TEST(LangTableTest, ReadingTheBuiltinFileGivesItsTexts) {
  const TIniFile ini = IniOf(DefaultLangFileBytes());
  for (const TLangEntry& e : LangEntries()) {
    // Every entry's key must be present in the written file and must read back as its file text.
    EXPECT_TRUE(ini.ValueExists(e.Section, e.Key)) << ToUtf8(e.Key);
    EXPECT_EQ(LangText(ini, e.Section, e.Key), e.FileText) << ToUtf8(e.Key);
  }
}

TEST(LangTableTest, QuotedTextsAndTheOneDifferingFallback) {
  struct Case {
    const char16_t* Section;
    const char16_t* Key;
    const char16_t* Text;
  };
  const Case cases[] = {
      {u"MainForm", u"NewTabCaption", u"あたらしー タブ"},
      {u"MainForm", u"File1.Caption", u"ファイル(&F)"},
      {u"MainForm", u"ActFileOpenFile.Caption", u"ファイルを ひらく(&O)"},
      {u"MainForm", u"ActFileQuitAll.Caption", u"すべての KolaPeek2を しゅーりょー"},
      {u"MainForm", u"ActImageSubZoomShrink.Caption", u"ばいばい しゅくしょー (-> 0.5x, 0.25x, 0.125x)"},
      {u"Lang: Msg", u"MsgDialogCaption", u"KolaPeek2 [おしらせ]"},
      {u"Lang: Msg", u"MsgErrorShowErrorCode", u"エラー コード: [%d]"},
      {u"Lang: Filter", u"ExeFilesFilter", u"じっこー ファイル (*.exe)|*.exe"},
      {u"OptionForm", u"Label305.Caption", u"%s / %d pt."},
      {u"ConfigShortcutForm", u"ConfigShortcutForm.Caption", u"KolaPeek2 - ショートカット キー"},
      {u"AboutForm", u"CreditMemo.Text", u"KolaPeek2は いかの コンポーネントや ユニットを 使用しています。"},
      // Keys and sections go without regard to case.
      {u"lang: msg", u"msgwarnexit", u"しょりを しゅーりょー します"},
  };
  const TIniFile empty;
  for (const Case& c : cases) {
    // LangDefault gives the built-in text, and LangText on an empty file falls back to that same
    // text.
    EXPECT_EQ(LangDefault(c.Section, c.Key), c.Text) << ToUtf8(c.Key);
    EXPECT_EQ(LangText(empty, c.Section, c.Key), c.Text) << ToUtf8(c.Key);
  }
  // An unknown key gives an empty string, and so does a known key asked for in the wrong section.
  EXPECT_EQ(LangDefault(u"MainForm", u"NoSuchKey.Caption"), u"");
  EXPECT_EQ(LangDefault(u"Lang: Msg", u"NewTabCaption"), u"");

  int differing = 0;
  // Exactly one entry, CreditMemo.Text, has a file text that differs from its built-in default.
  for (const TLangEntry& e : LangEntries())
    if (String(e.Default()) != e.FileText) {
      ++differing;
      EXPECT_EQ(String(e.Key), u"CreditMemo.Text");
      EXPECT_EQ(String(e.FileText), u"KolaPeek2は いかの コンポーネントや ユニットを つかっています。");
    }
  EXPECT_EQ(differing, 1);
}

TEST(LangTableTest, PresentEmptyValueGivesEmptyOthersStayBuiltin) {
  const TIniFile ini = IniOfLines({u"[MainForm]", u"NewTabCaption=", u"[Lang: Msg]", u"MsgDialogCaption=Notice"});
  // A key present with an empty value gives the empty text instead of the built-in one.
  EXPECT_EQ(LangText(ini, u"MainForm", u"NewTabCaption"), u"");
  EXPECT_EQ(LangText(ini, u"Lang: Msg", u"MsgDialogCaption"), u"Notice");
  for (const TLangEntry& e : LangEntries()) {
    if (String(e.Key) == u"NewTabCaption" || String(e.Key) == u"MsgDialogCaption") continue;
    // Every other key is absent from this file and falls back to its built-in default.
    EXPECT_EQ(LangText(ini, e.Section, e.Key), e.Default()) << ToUtf8(e.Key);
  }
}

TEST(LangTableTest, Utf8FileGivesEveryBuiltinText) {
  // A UTF-8 file that starts with its byte order mark is read as well as the UTF-16 form.
  std::string utf8 = "\xEF\xBB\xBF";
  for (const String& line : DefaultLangFileLines()) utf8 += ToUtf8(line) + "\r\n";
  const std::vector<uint8_t> bytes(utf8.begin(), utf8.end());
  const TIniFile ini = IniOf(bytes);
  for (const TLangEntry& e : LangEntries()) EXPECT_EQ(LangText(ini, e.Section, e.Key), e.Default()) << ToUtf8(e.Key);
}

// The messages as the program formats them: each pattern key, the key joined after it
// (if any) and the arguments.
struct PatternUse {
  const char16_t* Section;
  const char16_t* Key;
  const char16_t* JoinedKey;
  // Formats the pattern with this use's arguments; the built-in pattern is passed in for the
  // fallback.
  std::function<String(StringView pattern, StringView builtin)> Show;
};

// Builds the text a use shows: the key's text and, when a joined key is set, two line breaks
// followed by that key's text. The texts come either from the built-in defaults or from the file.
String Joined(const TIniFile& ini, const PatternUse& use, bool builtin) {
  auto text = [&](const char16_t* key) {
    return builtin ? LangDefault(use.Section, key) : LangText(ini, use.Section, key);
  };
  String s = text(use.Key);
  if (use.JoinedKey) s += u"\r\n\r\n" + text(use.JoinedKey);
  return s;
}

const std::vector<PatternUse>& PatternUses() {
  // The list is built once, on the first call, and shared by the tests below.
  static const std::vector<PatternUse> uses = {
      {u"Lang: Msg", u"MsgErrorItemNotFound", nullptr,
       [](StringView p, StringView b) { return LangFormat(p, b, {u"C:\\x.png"}); }},
      {u"Lang: Msg", u"MsgErrorShowErrorCode", nullptr, [](StringView p, StringView b) { return LangFormat(p, b, {31}); }},
      {u"Lang: Msg", u"MsgErrorCannotOpenItem", nullptr,
       [](StringView p, StringView b) { return LangFormat(p, b, {u"a.txt"}); }},
      {u"Lang: Msg", u"MsgErrorCannotProcessItem", nullptr,
       [](StringView p, StringView b) { return LangFormat(p, b, {u"b.gif"}); }},
      {u"Lang: Msg", u"MsgConfirmOverwriteItem", u"MsgConfirmOKCancel",
       [](StringView p, StringView b) { return LangFormat(p, b, {u"Ctrl+O"}); }},
      {u"Lang: Msg", u"MsgConfirmDeleteItem", nullptr,
       [](StringView p, StringView b) { return LangFormat(p, b, {u"Ctrl+W"}); }},
      {u"Lang: Msg", u"MsgWarnSameItemExists", u"MsgWarnExit",
       [](StringView p, StringView b) { return LangFormat(p, b, {u"Ctrl+Q"}); }},
      {u"OptionForm", u"Label305.Caption", nullptr,
       [](StringView p, StringView b) { return LangFormat(p, b, {u"IPAGothic", 10}); }},
  };
  return uses;
}

TEST(LangTableTest, CraftedPatternsShowTheBuiltinWording) {
  // Each crafted pattern either asks for arguments the uses do not supply, has a lone %, or asks
  // for a very large width.
  for (const char16_t* crafted : {u"%s%s%d%x", u"%", u"%99999999s", u"[%s] %"}) {
    std::vector<String> lines = {u"[Lang: Msg]"};
    for (const PatternUse& use : PatternUses())
      for (const char16_t* key : {use.Key, use.JoinedKey})
        if (key && String(use.Section) == u"Lang: Msg") lines.push_back(String(key) + u"=" + crafted);
    lines.push_back(u"[OptionForm]");
    lines.push_back(String(u"Label305.Caption=") + crafted);
    const TIniFile ini = IniOfLines(lines);
    for (const PatternUse& use : PatternUses()) {
      const String builtin = Joined(ini, use, true);
      // The crafted text is read back exactly as stored, so the fallback happens in LangFormat and
      // not during reading.
      ASSERT_EQ(LangText(ini, use.Section, use.Key), crafted);
      const String shown = use.Show(Joined(ini, use, false), builtin);
      // Formatting the file's text must give exactly what the built-in pattern gives with the same
      // arguments.
      EXPECT_EQ(shown, use.Show(builtin, builtin)) << ToUtf8(use.Key) << " with " << ToUtf8(crafted);
      EXPECT_FALSE(shown.empty()) << ToUtf8(use.Key);
    }
  }
}

TEST(LangTableTest, FittingPatternsFromAFileAreUsed) {
  const TIniFile ini = IniOfLines({u"[Lang: Msg]", u"MsgErrorItemNotFound=Not found: [%s]",
                                   u"MsgErrorShowErrorCode=Code %x", u"MsgConfirmOKCancel=Sure?",
                                   u"MsgConfirmOverwriteItem=No argument here", u"[OptionForm]",
                                   u"Label305.Caption=%s, %dpt"});
  // A fitting pattern is used as it is, so the empty built-in pattern is never needed.
  EXPECT_EQ(LangFormat(LangText(ini, u"Lang: Msg", u"MsgErrorItemNotFound"), u"", {u"a"}), u"Not found: [a]");
  // "%x" fits an integer as well.
  EXPECT_EQ(LangFormat(LangText(ini, u"Lang: Msg", u"MsgErrorShowErrorCode"), u"", {31}), u"Code 1F");
  // A pattern that leaves the argument out is still a fitting one.
  EXPECT_EQ(LangFormat(LangText(ini, u"Lang: Msg", u"MsgConfirmOverwriteItem"), u"", {u"x"}), u"No argument here");
  // A pattern that takes a string and then an integer fits the two arguments in that order.
  EXPECT_EQ(LangFormat(LangText(ini, u"OptionForm", u"Label305.Caption"), u"", {u"Font", 9}), u"Font, 9pt");
}

}  // namespace
