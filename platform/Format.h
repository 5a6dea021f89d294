#pragma once
// Typed, safe formatting with printf-style patterns ("%s", "%d", "%x", "%.1f", "%%").
// Patterns may come from language files: a directive without a matching argument, or an
// argument of the wrong kind, raises EConvertError; nothing is ever read past the arguments.
#include <cstdint>
#include <initializer_list>
#include <variant>

#include "platform/Exception.h"
#include "platform/String.h"

class FormatArg {
 public:
  FormatArg(int v) : FValue(static_cast<int64_t>(v)) {}
  FormatArg(unsigned v) : FValue(static_cast<int64_t>(v)) {}
  FormatArg(long v) : FValue(static_cast<int64_t>(v)) {}
  FormatArg(long long v) : FValue(static_cast<int64_t>(v)) {}
  FormatArg(unsigned long v) : FValue(static_cast<int64_t>(v)) {}
  FormatArg(unsigned long long v) : FValue(static_cast<int64_t>(v)) {}
  FormatArg(double v) : FValue(v) {}
  FormatArg(const String& v) : FValue(v) {}
  FormatArg(StringView v) : FValue(String(v)) {}
  FormatArg(const char16_t* v) : FValue(String(v)) {}

  const std::variant<int64_t, double, String>& Value() const { return FValue; }

 private:
  std::variant<int64_t, double, String> FValue;
};

String Format(StringView pattern, std::initializer_list<FormatArg> args);
