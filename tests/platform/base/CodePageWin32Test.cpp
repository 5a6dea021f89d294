// The portable conversions held against the system's own, and the system held to the
// table of invalid bytes that the portable backend reproduces.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>

#include "platform/base/Encoding.h"
#include "tests/platform/base/CodePageCases.h"

namespace {

// What MultiByteToWideChar makes of bytes; nullopt when it refuses them.
std::optional<String> SystemDecode(UINT codePage, const TBytes& bytes, DWORD flags = 0) {
  if (bytes.empty()) return String();
  const auto* src = reinterpret_cast<const char*>(bytes.data());
  const int n = static_cast<int>(bytes.size());
  SetLastError(ERROR_SUCCESS);
  const int len = MultiByteToWideChar(codePage, flags, src, n, nullptr, 0);
  if (len <= 0) return GetLastError() == ERROR_SUCCESS ? std::optional<String>(String()) : std::nullopt;
  String out(static_cast<size_t>(len), u'\0');
  MultiByteToWideChar(codePage, flags, src, n, reinterpret_cast<wchar_t*>(out.data()), len);
  return out;
}

// What WideCharToMultiByte makes of text without best fit; nullopt when it needs a
// default character (or, for UTF-8, meets a lone surrogate).
std::optional<TBytes> SystemEncodeExact(UINT codePage, const String& text) {
  if (text.empty()) return TBytes();
  const auto* src = reinterpret_cast<const wchar_t*>(text.data());
  const int n = static_cast<int>(text.size());
  const bool utf = codePage == CP_UTF8 || codePage == CP_UTF7;
  const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : utf ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  const int len = WideCharToMultiByte(codePage, flags, src, n, nullptr, 0, nullptr, utf ? nullptr : &usedDefault);
  if (len <= 0 || usedDefault) return std::nullopt;
  TBytes out(static_cast<size_t>(len));
  WideCharToMultiByte(codePage, flags, src, n, reinterpret_cast<char*>(out.data()), len, nullptr, nullptr);
  return out;
}

TEST(CodePageWin32, SystemMatchesTheTableOfInvalidBytes) {
  for (const auto& c : CodePageCases()) {
    SCOPED_TRACE(c.CodePage);
    EXPECT_EQ(SystemDecode(c.CodePage, c.Bytes), c.Text);
    EXPECT_EQ(TEncoding::GetEncoding(c.CodePage)->GetString(c.Bytes), c.Text);
  }
}

TEST(CodePageWin32, AsciiMatchesTheSystem) {
  TBytes all(256);
  for (int b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
  EXPECT_EQ(TEncoding::ASCII()->GetString(all), SystemDecode(20127, all));
  for (int u = 1; u < 0x10000; ++u) {
    const String text(1, static_cast<char16_t>(u));
    TBytes ours;
    const bool ok = TEncoding::ASCII()->TryGetBytesExact(text, ours);
    const auto system = SystemEncodeExact(20127, text);
    ASSERT_EQ(ok, system.has_value()) << u;
    if (ok) {
      ASSERT_EQ(ours, *system) << u;
    }
  }
}

// Inputs for the UTF-8 comparison: every one- and two-byte input, every three-byte input
// that starts with a lead byte over a spread of later bytes, and random runs.
std::vector<TBytes> Utf8Inputs() {
  std::vector<TBytes> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.push_back({static_cast<uint8_t>(a)});
    for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
  }
  const uint8_t later[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xFF};
  for (int a = 0xC0; a < 256; ++a)
    for (int b = 0x80; b < 0xC0; ++b)
      for (uint8_t c : later) inputs.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), c});
  std::mt19937 random(65001);
  for (int k = 0; k < 20000; ++k) {
    TBytes bytes(1 + random() % 12);
    for (auto& x : bytes) x = static_cast<uint8_t>(random() % 3 ? 0x80 + random() % 0x80 : random() % 0x100);
    inputs.push_back(bytes);
  }
  return inputs;
}

TEST(CodePageWin32, Utf8MatchesTheSystem) {
  const TBytes tail = {'a', 'b', 'c', 'd'};
  for (TBytes bytes : Utf8Inputs()) {
    // Strict decoding refuses exactly what the system refuses.
    const bool ours = !bytes.empty() && !DecodeUtf8Strict(bytes.data(), bytes.size()).empty();
    ASSERT_EQ(ours, SystemDecode(CP_UTF8, bytes, MB_ERR_INVALID_CHARS).has_value()) << testing::PrintToString(bytes);
    // Replacement matches where no sequence is cut off by the end; there Windows drops
    // the rest of the input and we keep it (see Encoding.Utf8ReplacesFaultsTheWayWindowsDoes).
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    ASSERT_EQ(TEncoding::UTF8()->GetString(bytes), SystemDecode(CP_UTF8, bytes)) << testing::PrintToString(bytes);
  }
  // A cut sequence of continuation bytes alone gives one replacement, as on the system.
  for (const TBytes& bytes : {TBytes{'a', 0xF0, 0x9F, 0x98}, TBytes{0xF4, 0x90, 0x80}, TBytes{0xE3}})
    EXPECT_EQ(TEncoding::UTF8()->GetString(bytes), SystemDecode(CP_UTF8, bytes));
}

TEST(CodePageWin32, Utf8EncodingMatchesTheSystem) {
  const String texts[] = {u"aé", u"あ😀", u"\xD800", u"a\xDC00", u"\xDBFF\xDFFF", u"\xDE00\xD83D"};
  for (const String& text : texts) {
    TBytes ours;
    const bool ok = TEncoding::UTF8()->TryGetBytesExact(text, ours);
    const auto system = SystemEncodeExact(CP_UTF8, text);
    EXPECT_EQ(ok, system.has_value()) << ToUtf8(text);
    if (ok && system) {
      EXPECT_EQ(ours, *system);
    }
  }
  const String lone = u"a\xD800" u"b";
  const int len = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(lone.data()), 3, nullptr, 0, nullptr, nullptr);
  TBytes system(static_cast<size_t>(len));
  WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(lone.data()), 3, reinterpret_cast<char*>(system.data()), len,
                      nullptr, nullptr);
  EXPECT_EQ(TEncoding::UTF8()->GetBytes(lone), system);
}

TEST(CodePageWin32, Utf7MatchesTheSystem) {
  const std::string inputs[] = {"A+ImIDkQ.", "Hi Mom -+Jjo--!", "+ZeVnLIqe-", "+-", "+", "+A", "+AGE", "a+AGEb",
                                "+AGE+AGE-", "~\\\x80\xFF", "+AGE~", "+2D3eAA-", "+2D0-", "+,", "A+-+-B", "+/v8-x"};
  for (const std::string& s : inputs) {
    const TBytes bytes(s.begin(), s.end());
    EXPECT_EQ(TEncoding::UTF7()->GetString(bytes), SystemDecode(CP_UTF7, bytes)) << s;
  }
  const String texts[] = {u"A≢Α.", u"Hi Mom -☺-!", u"+", u"a+b", u"!\"#$%&*;<=>@[]^_`{|}~\\", u"日本語", u"日a",
                          u"日-", u"😀 ", u"\t\r\n ", u"日+", u"日\xD800", u"x'(),-./:?y"};
  for (const String& text : texts) EXPECT_EQ(TEncoding::UTF7()->GetBytes(text), SystemEncodeExact(CP_UTF7, text)) << ToUtf8(text);
}

// Whole files are handed to the system in chunks; no chunk may end inside a pair.
TEST(CodePageWin32, LargeInputKeepsPairsWhole) {
  constexpr size_t kPairs = (size_t{1} << 25) + 1;  // more bytes than one chunk of the backend holds
  TBytes bytes(1 + 2 * kPairs);
  bytes[0] = 'A';
  for (size_t i = 0; i < kPairs; ++i) {
    bytes[1 + 2 * i] = 0x82;
    bytes[2 + 2 * i] = 0xA0;
  }
  const String text = TEncoding::GetEncoding(932)->GetString(bytes);
  ASSERT_EQ(text.size(), 1 + kPairs);
  EXPECT_EQ(text[0], u'A');
  EXPECT_EQ(text.find_first_not_of(u'あ', 1), String::npos);
}

}  // namespace
