#pragma once
// Typed, safe formatting with the class library's patterns: "%" ["-"] [width] ["." precision]
// type, with the types s (text), d and u (integers), x and X (upper-case hexadecimal),
// f (fixed, two decimals unless a precision is given), n (as f, with thousands separators)
// and "%%" for a percent sign.
// Patterns may come from language files: a directive without a matching argument, an
// argument of the wrong kind or a malformed directive raises EConvertError; nothing is
// ever read past the arguments. Integers fit f and n as well; unused arguments are ignored.
#include <cstdint>
#include <initializer_list>

#include "platform/base/Exception.h"
#include "platform/base/String.h"

class FormatArg {
 public:
  enum class TKind { Integer, Float, Text };

  FormatArg(int v) : FormatArg(static_cast<int64_t>(v), false, sizeof v) {}
  FormatArg(unsigned v) : FormatArg(static_cast<int64_t>(v), true, sizeof v) {}
  FormatArg(long v) : FormatArg(static_cast<int64_t>(v), false, sizeof v) {}
  FormatArg(long long v) : FormatArg(static_cast<int64_t>(v), false, sizeof v) {}
  FormatArg(unsigned long v) : FormatArg(static_cast<int64_t>(v), true, sizeof v) {}
  FormatArg(unsigned long long v) : FormatArg(static_cast<int64_t>(v), true, sizeof v) {}
  FormatArg(double v) : FKind(TKind::Float), FFloat(v) {}
  FormatArg(const String& v) : FKind(TKind::Text), FText(v) {}
  FormatArg(StringView v) : FKind(TKind::Text), FText(v) {}
  FormatArg(const char16_t* v) : FKind(TKind::Text), FText(v ? v : u"") {}

  TKind Kind() const { return FKind; }
  // The integer's bits as an unsigned value of its own width (so -1 as int is 0xFFFFFFFF).
  uint64_t Bits() const { return static_cast<uint64_t>(FInteger) & FMask; }
  int64_t Integer() const { return FInteger; }
  bool IsUnsigned() const { return FUnsigned; }
  double Float() const { return FFloat; }
  StringView Text() const { return FText; }

 private:
  FormatArg(int64_t v, bool isUnsigned, size_t size)
      : FKind(TKind::Integer), FInteger(v), FUnsigned(isUnsigned),
        FMask(size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1) {}

  TKind FKind;
  int64_t FInteger = 0;
  bool FUnsigned = false;
  uint64_t FMask = ~uint64_t{0};
  double FFloat = 0;
  String FText;
};

String Format(StringView pattern, std::initializer_list<FormatArg> args);
