#pragma once
// Text encodings: the seven character sets the viewer reads, plus UTF-7.
// Decoding never fails on bad bytes: invalid sequences become the replacement characters
// Windows' MultiByteToWideChar puts there (the Windows build is the reference).
// Encoding never uses best-fit look-alikes: a character is written as itself or not at all.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/String.h"

using TBytes = std::vector<uint8_t>;

class TEncoding {
 public:
  virtual ~TEncoding() = default;

  virtual int CodePage() const = 0;
  // Decodes bytes; never raises for invalid input.
  String GetString(const uint8_t* bytes, size_t count) const;
  String GetString(const TBytes& bytes) const { return GetString(bytes.data(), bytes.size()); }
  // Decodes bytes onto the end of `out`, as out += GetString(bytes, count) would, but into
  // the room `out` has: a decoder that works through a large text in pieces needs no string
  // per piece (each a fresh allocation, which on some heaps costs more than the decoding).
  virtual void AppendString(const uint8_t* bytes, size_t count, String& out) const = 0;
  // Encodes text; characters that cannot be encoded become "?" (U+FFFD in UTF-8).
  virtual TBytes GetBytes(StringView text) const = 0;
  // Encodes without default characters; false when some character cannot be encoded
  // (out then holds no useful bytes).
  virtual bool TryGetBytesExact(StringView text, TBytes& out) const = 0;
  // The byte-order mark of the encoding (empty for code-page encodings).
  virtual TBytes GetPreamble() const { return {}; }

  // Shared instances; never freed by callers.
  static TEncoding* ASCII();             // code page 20127
  static TEncoding* UTF8();              // code page 65001
  static TEncoding* Unicode();           // UTF-16LE, 1200
  static TEncoding* BigEndianUnicode();  // UTF-16BE, 1201
  static TEncoding* UTF7();              // 65000
  // A new encoding object, owned by the caller, for 932, 20932, 50220 or one of the code
  // pages above. Raises EEncodingError for any other code page.
  static std::unique_ptr<TEncoding> GetEncoding(int codePage);
  // True for the shared instances above.
  static bool IsStandardEncoding(const TEncoding* encoding);
};

// Strict UTF-8 decoding: an invalid or cut sequence anywhere gives an empty text.
String DecodeUtf8Strict(const uint8_t* bytes, size_t count);
