// The portable backend. glibc's iconv supplies the character mappings; which bytes are
// lead bytes, what invalid bytes become and the quirks of the Windows tables are laid on
// top, so the results equal those of the Windows backend.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"

namespace {

constexpr char16_t kUnmapped = 0xFFFF;       // marks a pair without a mapping in the tables
constexpr char16_t kDefaultChar = 0x30FB;    // what Windows puts for bytes it cannot map
constexpr uint8_t kDefaultByte = '?';
constexpr uint32_t kEncoded = 0x10000;       // flag of a filled entry of the encode table

class TIconv {
 public:
  TIconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {
    if (FHandle == reinterpret_cast<iconv_t>(-1))
      throw EEncodingError(u"iconv cannot convert " + FromUtf8(from) + u" to " + FromUtf8(to));
  }
  ~TIconv() { iconv_close(FHandle); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // Converts one complete input; empty when iconv rejects any of it.
  std::vector<uint8_t> Convert(const uint8_t* in, size_t count) {
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 16> src{};
    std::array<char, 16> dst{};
    std::copy(in, in + count, src.begin());
    char* ip = src.data();
    char* op = dst.data();
    size_t il = count;
    size_t ol = dst.size();
    if (iconv(FHandle, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return {};
    return std::vector<uint8_t>(dst.data(), op);
  }

 private:
  iconv_t FHandle;
};

struct TTables {
  std::array<bool, 256> Lead{};
  std::array<char16_t, 256> Single{};    // what a byte that is not a lead byte decodes to
  std::vector<char16_t> Pair = std::vector<char16_t>(0x10000, kUnmapped);  // by lead << 8 | trail
  std::vector<uint32_t> Encode = std::vector<uint32_t>(0x10000, 0);       // kEncoded | byte or pair
};

// One UTF-16 unit from iconv, or kUnmapped.
char16_t DecodeOne(TIconv& cd, std::initializer_list<uint8_t> bytes) {
  const std::vector<uint8_t> u = cd.Convert(bytes.begin(), bytes.size());
  return u.size() == 2 ? static_cast<char16_t>(u[0] | (u[1] << 8)) : kUnmapped;
}

// Several byte sequences decode to the same character (NEC and IBM rows of 932, the
// JIS X 0212 form of 20932); the system encodes to one of them, and so does iconv.
void AddEncodings(TTables& t, TIconv& encoder, bool jisx0212AsSevenBit) {
  auto code = [&](char16_t u) -> uint32_t {
    const uint8_t in[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
    std::vector<uint8_t> b = encoder.Convert(in, 2);
    if (jisx0212AsSevenBit && b.size() == 3 && b[0] == 0x8F) b = {b[1], static_cast<uint8_t>(b[2] & 0x7F)};
    if (b.size() == 1) return b[0];
    return b.size() == 2 ? (b[0] << 8 | b[1]) : 0xFFFFFFFF;
  };
  auto add = [&](char16_t u, uint32_t bytes) {
    if (u == kUnmapped) return;
    uint32_t& e = t.Encode[u];
    if (e == 0 || (code(u) == bytes && (e & 0xFFFF) != bytes)) e = kEncoded | bytes;
  };
  for (int b = 0; b < 0x80; ++b) add(t.Single[b], b);
  for (int lead = 0; lead < 256; ++lead) {
    if (!t.Lead[lead]) continue;
    for (int trail = 1; trail < 256; ++trail) add(t.Pair[lead << 8 | trail], lead << 8 | trail);
  }
}

TTables BuildShiftJis() {
  TTables t;
  TIconv decoder("UTF-16LE", "CP932");
  TIconv encoder("CP932", "UTF-16LE");
  for (int b = 0; b < 256; ++b) {
    t.Lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (b < 0x80) t.Single[b] = static_cast<char16_t>(b);
    else if (b >= 0xA1 && b <= 0xDF) t.Single[b] = static_cast<char16_t>(0xFF61 + b - 0xA1);
    else if (b >= 0xFD) t.Single[b] = static_cast<char16_t>(0xF8F1 + b - 0xFD);
  }
  t.Single[0x80] = 0x0080;
  t.Single[0xA0] = 0xF8F0;
  for (int lead = 0; lead < 256; ++lead) {
    if (!t.Lead[lead]) continue;
    for (int trail = 1; trail < 256; ++trail)
      t.Pair[lead << 8 | trail] = DecodeOne(decoder, {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)});
  }
  AddEncodings(t, encoder, false);
  // The system encodes these single bytes back as well (the user's own table of Windows).
  for (int b = 0x80; b < 0x100; ++b)
    if (!t.Lead[b]) t.Encode[t.Single[b]] = kEncoded | b;
  return t;
}

// Code page 20932 is EUC-JP as Windows has it: JIS X 0212 comes as a lead byte followed by
// a 7-bit trail byte, rows 0xF5..0xFE are the user's own (private use), and 0x8F is no lead.
TTables BuildEucJp() {
  TTables t;
  TIconv decoder("UTF-16LE", "EUC-JP");
  TIconv encoder("EUC-JP", "UTF-16LE");
  for (int b = 0; b < 256; ++b) {
    t.Lead[b] = b == 0x8E || (b >= 0xA1 && b <= 0xFE);
    t.Single[b] = static_cast<char16_t>(b);
  }
  t.Single[0xA0] = 0xF8F0;
  t.Single[0xFF] = 0xF8F3;
  for (int trail = 0xA1; trail <= 0xDF; ++trail)
    t.Pair[0x8E00 | trail] = static_cast<char16_t>(0xFF61 + trail - 0xA1);
  for (int lead = 0xA1; lead <= 0xFE; ++lead) {
    for (int trail = 0x21; trail <= 0xFE; ++trail) {
      const bool jisx0208 = trail >= 0xA1;
      if (!jisx0208 && trail > 0x7E) continue;
      char16_t& c = t.Pair[lead << 8 | trail];
      const auto l = static_cast<uint8_t>(lead);
      const auto tr = static_cast<uint8_t>(trail);
      if (lead >= 0xF5)
        c = static_cast<char16_t>(0xE000 + (lead - 0xF5) * 94 + (trail & 0x7F) - 0x21 + (jisx0208 ? 0 : 940));
      else
        c = jisx0208 ? DecodeOne(decoder, {l, tr}) : DecodeOne(decoder, {0x8F, l, static_cast<uint8_t>(tr | 0x80)});
    }
  }
  t.Pair[0xA237] = 0x007E;  // JIS X 0212 tilde: Windows reads it as ASCII's
  AddEncodings(t, encoder, true);
  return t;
}

const TTables& TablesFor(int codePage) {
  if (codePage == 932) {
    static const TTables tables = BuildShiftJis();
    return tables;
  }
  if (codePage == 20932) {
    static const TTables tables = BuildEucJp();
    return tables;
  }
  throw EEncodingError(u"Code page " + IntToStr(codePage) + u" is not supported");
}

}  // namespace

void AppendCodePageToUnicode(int codePage, const uint8_t* bytes, size_t count, String& out) {
  const TTables& t = TablesFor(codePage);
  out.reserve(out.size() + count);
  size_t i = 0;
  while (i < count) {
    const uint8_t b = bytes[i];
    if (!t.Lead[b]) {
      out.push_back(t.Single[b]);
      ++i;
    } else if (i + 1 == count || bytes[i + 1] == 0) {
      // A lead byte at the end, or before a NUL that Windows keeps.
      out.push_back(kDefaultChar);
      ++i;
    } else {
      const char16_t c = t.Pair[b << 8 | bytes[i + 1]];
      out.push_back(c == kUnmapped ? kDefaultChar : c);
      i += 2;
    }
  }
}

bool UnicodeToCodePage(int codePage, StringView text, bool exact, TBytes& out) {
  const TTables& t = TablesFor(codePage);
  out.clear();
  out.reserve(text.size() * 2);
  for (const char16_t u : text) {
    const uint32_t e = t.Encode[u];
    if (e == 0) {
      if (exact) return false;
      out.push_back(kDefaultByte);
    } else if ((e & 0xFFFF) > 0xFF) {
      out.push_back(static_cast<uint8_t>(e >> 8));
      out.push_back(static_cast<uint8_t>(e));
    } else {
      out.push_back(static_cast<uint8_t>(e));
    }
  }
  return true;
}
