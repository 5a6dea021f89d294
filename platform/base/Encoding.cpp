/*
 * Implements TEncoding: each concrete encoding derives from TEncodingBase, whose GetBytes and
 * TryGetBytesExact both call one Encode with an exact flag, and supplies AppendString for
 * decoding. UTF-8 goes through DecodeUtf8 and EncodeUtf8; the Japanese code pages hand their work
 * to backend functions. Shared instances are function-local statics built on first use, while
 * GetEncoding makes a fresh, caller-owned object per call.
 */
#include "platform/base/Encoding.h"

#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"
#include "platform/base/Iso2022Jp.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// A code point of U+10000 or above becomes a surrogate pair: for 0x1F600, 0xF600 >> 10 is 0x3D and
// 0xF600 & 0x3FF is 0x200, giving D83D DE00.
void AppendCodePoint(String& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// UTF-8 the way Windows decodes it: a faulty sequence becomes one U+FFFD for its lead
// byte and the continuation bytes taken before the fault was seen, e.g. C0 AF gives two,
// E0 80 AF two, ED A0 80 two and F4 90 80 80 three. A sequence cut off by the end of
// the input gives one U+FFFD; unlike Windows, which then drops the rest of the input,
// a byte in that rest that is no continuation byte is kept. Returns false when anything
// was replaced.
bool DecodeUtf8(const uint8_t* bytes, size_t count, String& out) {
  bool clean = true;
  // Every byte yields at most one UTF-16 unit (a four-byte sequence yields two), so count units
  // always suffice.
  out.reserve(out.size() + count);
  size_t i = 0;
  while (i < count) {
    const uint8_t lead = bytes[i++];
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    // more is the number of continuation bytes the lead asks for; leads 0x80..0xC1 and 0xF5..0xFF
    // get 0 and so become a U+FFFD of their own.
    const int more = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
    // Too few bytes left: if they are all continuation bytes, the whole tail is one U+FFFD and
    // decoding stops; otherwise the loop below reports a fault no later than the first byte that
    // is no continuation, which is then decoded afresh.
    if (more > 0 && count - i < static_cast<size_t>(more)) {
      size_t end = i;
      while (end < count && IsContinuation(bytes[end])) ++end;
      if (end == count) {
        out.push_back(kReplacement);
        return false;
      }
    }
    uint32_t cp = lead & (0x7F >> (more + 1));
    bool ok = more > 0;
    for (int k = 0; ok && k < more; ++k) {
      // The offending byte is not consumed, so the next pass reads it as a lead.
      if (i == count || !IsContinuation(bytes[i])) {
        ok = false;
        break;
      }
      const uint32_t next = cp << 6 | (bytes[i] & 0x3F);
      const int left = more - k - 1;  // continuation bytes still to come
      // Out of range, overlong or a surrogate, checked as early as the bits allow.
      if (left == 1 && next >= (0x110000 >> 6)) {
        ok = false;
        break;
      }
      cp = next;
      ++i;
      // Checked after the byte is taken, so it joins the replacement: E0 80 leaves cp 0, below
      // 0x20, giving one U+FFFD for both bytes; ED A0 gives 0x360, a surrogate.
      if ((left == 2 && cp < 0x10) || (left == 1 && cp < 0x20) ||
          (left == 1 && cp >= (0xD800 >> 6) && cp <= (0xDFFF >> 6)) || (left == 0 && cp < 0x80))
        ok = false;
    }
    if (ok) {
      AppendCodePoint(out, cp);
    } else {
      out.push_back(kReplacement);
      clean = false;
    }
  }
  return clean;
}

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD, or fails when exact.
bool EncodeUtf8(StringView text, bool exact, TBytes& out) {
  // out is replaced, not appended to; three bytes per unit is enough, since a pair of units makes
  // four bytes.
  out.clear();
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      if (exact) return false;
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<uint8_t>(0xC0 | cp >> 6));
      out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<uint8_t>(0xE0 | cp >> 12));
      out.push_back(static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<uint8_t>(0xF0 | cp >> 18));
      out.push_back(static_cast<uint8_t>(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// The base class for encodings whose GetBytes and TryGetBytesExact differ only in
// what happens to a character without a mapping.
class TEncodingBase : public TEncoding {
 public:
  TBytes GetBytes(StringView text) const override {
    TBytes out;
    Encode(text, false, out);
    return out;
  }
  bool TryGetBytesExact(StringView text, TBytes& out) const override { return Encode(text, true, out); }

 protected:
  virtual bool Encode(StringView text, bool exact, TBytes& out) const = 0;
};

// Code page 20127: Windows clears the high bit of bytes 0x80..0xFF.
class TAsciiEncoding final : public TEncodingBase {
 public:
  int CodePage() const override { return 20127; }
  void AppendString(const uint8_t* bytes, size_t count, String& out) const override {
    const size_t at = out.size();
    out.resize(at + count);
    for (size_t i = 0; i < count; ++i) out[at + i] = bytes[i] & 0x7F;
  }

 protected:
  bool Encode(StringView text, bool exact, TBytes& out) const override {
    out.clear();
    out.reserve(text.size());
    for (const char16_t c : text) {
      // In exact mode the first unit at or above 0x80 ends the call with out partly filled;
      // otherwise it is written as '?'.
      if (c >= 0x80 && exact) return false;
      out.push_back(c < 0x80 ? static_cast<uint8_t>(c) : '?');
    }
    return true;
  }
};

class TUtf8Encoding final : public TEncodingBase {
 public:
  int CodePage() const override { return 65001; }
  void AppendString(const uint8_t* bytes, size_t count, String& out) const override { DecodeUtf8(bytes, count, out); }
  TBytes GetPreamble() const override { return {0xEF, 0xBB, 0xBF}; }

 protected:
  bool Encode(StringView text, bool exact, TBytes& out) const override { return EncodeUtf8(text, exact, out); }
};

// UTF-16 in either byte order; units are copied as they are, lone surrogates included.
class TUnicodeEncoding final : public TEncodingBase {
 public:
  explicit TUnicodeEncoding(bool bigEndian) : FBigEndian(bigEndian) {}
  int CodePage() const override { return FBigEndian ? 1201 : 1200; }
  // hi is the offset of the high byte within each pair: little-endian bytes 41 00 give 0x0041.
  void AppendString(const uint8_t* bytes, size_t count, String& out) const override {
    const int hi = FBigEndian ? 0 : 1;
    const size_t at = out.size();
    out.resize(at + count / 2);  // an odd last byte is dropped
    for (size_t i = 0; i < count / 2; ++i)
      out[at + i] = static_cast<char16_t>(bytes[2 * i + hi] << 8 | bytes[2 * i + 1 - hi]);
  }
  TBytes GetPreamble() const override {
    return FBigEndian ? TBytes{0xFE, 0xFF} : TBytes{0xFF, 0xFE};
  }

 protected:
  // The exact flag is ignored: any unit, lone surrogates included, fits in two bytes.
  bool Encode(StringView text, bool, TBytes& out) const override {
    const int hi = FBigEndian ? 0 : 1;
    out.assign(text.size() * 2, 0);
    for (size_t i = 0; i < text.size(); ++i) {
      out[2 * i + hi] = static_cast<uint8_t>(text[i] >> 8);
      out[2 * i + 1 - hi] = static_cast<uint8_t>(text[i]);
    }
    return true;
  }

 private:
  bool FBigEndian;
};

// UTF-7 (RFC 2152) as Windows writes it: only the safe characters go directly, every
// other run is base64 closed by "-", and "+" is written "+-".
class TUtf7Encoding final : public TEncodingBase {
 public:
  int CodePage() const override { return 65000; }
  void AppendString(const uint8_t* bytes, size_t count, String& out) const override {
    out.reserve(out.size() + count);
    size_t i = 0;
    while (i < count) {
      // Bytes outside a '+' run are widened to units as they stand, including bytes at or above
      // 0x80.
      const uint8_t b = bytes[i++];
      if (b != '+') {
        out.push_back(b);
        continue;
      }
      if (i < count && bytes[i] == '-') {
        out.push_back(u'+');
        ++i;
        continue;
      }
      uint32_t bits = 0;
      int bitCount = 0;
      // Every 16 bits gathered make one unit; the mask keeps 22 bits, enough for up to 15 pending
      // bits plus the new 6. Bits left when the run ends are dropped: "+AGE-" gathers 18 bits,
      // emits 0x184 >> 2 = 0x61 ('a') and drops the last 2.
      for (int v; i < count && (v = Base64Value(bytes[i])) >= 0; ++i) {
        bits = (bits << 6 | static_cast<uint32_t>(v)) & 0x3FFFFF;
        bitCount += 6;
        if (bitCount >= 16) {
          bitCount -= 16;
          out.push_back(static_cast<char16_t>(bits >> bitCount));
        }
      }
      if (i < count && bytes[i] == '-') ++i;  // the run's end mark is absorbed
    }
  }

 protected:
  bool Encode(StringView text, bool, TBytes& out) const override {
    static constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
      const char16_t c = text[i];
      if (IsDirect(c)) {
        out.push_back(static_cast<uint8_t>(c));
        ++i;
      } else if (c == u'+') {
        out.push_back('+');
        out.push_back('-');
        ++i;
      } else {
        out.push_back('+');
        uint32_t bits = 0;
        int bitCount = 0;
        // A run takes every unit up to the next direct character or '+'; each unit adds 16 bits
        // and 6-bit groups go out as soon as they are complete.
        for (; i < text.size() && !IsDirect(text[i]) && text[i] != u'+'; ++i) {
          bits = (bits << 16 | text[i]) & 0x3FFFFF;
          bitCount += 16;
          while (bitCount >= 6) {
            bitCount -= 6;
            out.push_back(static_cast<uint8_t>(kBase64[(bits >> bitCount) & 0x3F]));
          }
        }
        // The last partial group is padded with zero bits: U+00E9 gives groups A and O, then 0xE9
        // << 2 & 0x3F = 36, 'k', so "+AOk-".
        if (bitCount > 0) out.push_back(static_cast<uint8_t>(kBase64[(bits << (6 - bitCount)) & 0x3F]));
        // The '-' is written after every run, even where the next byte would not be read as
        // base64.
        out.push_back('-');
      }
    }
    return true;
  }

 private:
  static int Base64Value(uint8_t b) {
    if (b >= 'A' && b <= 'Z') return b - 'A';
    if (b >= 'a' && b <= 'z') return b - 'a' + 26;
    if (b >= '0' && b <= '9') return b - '0' + 52;
    if (b == '+') return 62;
    if (b == '/') return 63;
    return -1;
  }
  static bool IsDirect(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
    return StringView(u"'(),-./:? \t\r\n", 14).find(c) != StringView::npos;  // NUL included
  }
};

// Shift_JIS (932) and EUC-JP (20932) through the code-page backend.
class TCodePageEncoding final : public TEncodingBase {
 public:
  explicit TCodePageEncoding(int codePage) : FCodePage(codePage) {}
  int CodePage() const override { return FCodePage; }
  void AppendString(const uint8_t* bytes, size_t count, String& out) const override {
    // The code page number is passed to the backend functions, so one class serves both 932 and
    // 20932.
    AppendCodePageToUnicode(FCodePage, bytes, count, out);
  }

 protected:
  bool Encode(StringView text, bool exact, TBytes& out) const override {
    return UnicodeToCodePage(FCodePage, text, exact, out);
  }

 private:
  int FCodePage;
};

class TIso2022JpEncoding final : public TEncodingBase {
 public:
  int CodePage() const override { return 50220; }
  void AppendString(const uint8_t* bytes, size_t count, String& out) const override {
    AppendIso2022JpToUnicode(bytes, count, out);
  }

 protected:
  bool Encode(StringView text, bool exact, TBytes& out) const override { return UnicodeToIso2022Jp(text, exact, out); }
};

}  // namespace

String TEncoding::GetString(const uint8_t* bytes, size_t count) const {
  String out;
  AppendString(bytes, count, out);
  return out;
}

// Built on first call and kept until program exit; every call returns the same address.
TEncoding* TEncoding::ASCII() {
  static TAsciiEncoding instance;
  return &instance;
}

TEncoding* TEncoding::UTF8() {
  static TUtf8Encoding instance;
  return &instance;
}

TEncoding* TEncoding::Unicode() {
  static TUnicodeEncoding instance(false);
  return &instance;
}

TEncoding* TEncoding::BigEndianUnicode() {
  static TUnicodeEncoding instance(true);
  return &instance;
}

TEncoding* TEncoding::UTF7() {
  static TUtf7Encoding instance;
  return &instance;
}

// A new object each call, never one of the shared instances, so IsStandardEncoding returns false
// for it even for the same code page.
std::unique_ptr<TEncoding> TEncoding::GetEncoding(int codePage) {
  switch (codePage) {
    case 20127: return std::make_unique<TAsciiEncoding>();
    case 65001: return std::make_unique<TUtf8Encoding>();
    case 1200: return std::make_unique<TUnicodeEncoding>(false);
    case 1201: return std::make_unique<TUnicodeEncoding>(true);
    case 65000: return std::make_unique<TUtf7Encoding>();
    case 932:
    case 20932: return std::make_unique<TCodePageEncoding>(codePage);
    case 50220: return std::make_unique<TIso2022JpEncoding>();
    default: throw EEncodingError(u"Code page " + IntToStr(codePage) + u" is not supported");
  }
}

bool TEncoding::IsStandardEncoding(const TEncoding* encoding) {
  return encoding == ASCII() || encoding == UTF8() || encoding == Unicode() || encoding == BigEndianUnicode() ||
         encoding == UTF7();
}

// Input that decodes to U+FFFD from the bytes EF BF BD passes, since only replacements fail; an
// empty input also gives an empty text.
String DecodeUtf8Strict(const uint8_t* bytes, size_t count) {
  String out;
  return DecodeUtf8(bytes, count, out) ? out : String();
}
