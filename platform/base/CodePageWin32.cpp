// The reference backend: the system's own conversions. The one core file that uses Win32.
#include <windows.h>

#include <algorithm>
#include <array>

#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"

namespace {

// Whole files are decoded at once; the API counts in int, so large inputs go in chunks.
constexpr size_t kMaxChunk = size_t{1} << 26;

[[noreturn]] void RaiseUnsupported(int codePage) {
  throw EEncodingError(u"Code page " + IntToStr(codePage) + u" is not supported");
}

// Length of the next chunk that does not end between a lead byte and its trail byte.
size_t DecodeChunk(int codePage, const uint8_t* bytes, size_t count) {
  if (count <= kMaxChunk) return count;
  CPINFO info{};
  if (!GetCPInfo(static_cast<UINT>(codePage), &info)) RaiseUnsupported(codePage);
  std::array<bool, 256> lead{};
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead[b] = true;
  size_t i = 0;
  while (i < kMaxChunk) i += lead[bytes[i]] ? 2 : 1;
  return std::min(i, count);
}

size_t EncodeChunk(StringView text) {
  if (text.size() <= kMaxChunk) return text.size();
  size_t n = kMaxChunk;
  if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // keep a surrogate pair together
  return n;
}

}  // namespace

void AppendCodePageToUnicode(int codePage, const uint8_t* bytes, size_t count, String& out) {
  while (count > 0) {
    const size_t n = DecodeChunk(codePage, bytes, count);
    const auto* src = reinterpret_cast<const char*>(bytes);
    const int len = MultiByteToWideChar(static_cast<UINT>(codePage), 0, src, static_cast<int>(n), nullptr, 0);
    if (len <= 0) RaiseUnsupported(codePage);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(len));
    MultiByteToWideChar(static_cast<UINT>(codePage), 0, src, static_cast<int>(n),
                        reinterpret_cast<wchar_t*>(out.data() + at), len);
    bytes += n;
    count -= n;
  }
}

bool UnicodeToCodePage(int codePage, StringView text, bool exact, TBytes& out) {
  out.clear();
  while (!text.empty()) {
    const size_t n = EncodeChunk(text);
    const auto* src = reinterpret_cast<const wchar_t*>(text.data());
    BOOL usedDefault = FALSE;
    const int len = WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS, src,
                                        static_cast<int>(n), nullptr, 0, nullptr, &usedDefault);
    if (len <= 0) RaiseUnsupported(codePage);
    if (exact && usedDefault) return false;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(len));
    WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS, src, static_cast<int>(n),
                        reinterpret_cast<char*>(out.data() + at), len, nullptr, nullptr);
    text.remove_prefix(n);
  }
  return true;
}
