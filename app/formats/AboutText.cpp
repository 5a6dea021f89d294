#include "app/formats/AboutText.h"

#include <algorithm>
#include <optional>

namespace {

// A decimal integer with an optional sign and blanks around it, saturated far beyond
// the colour range so that a long run of digits cannot overflow.
std::optional<int64_t> DecimalPart(StringView text) {
  const String part = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < part.size() && (part[i] == u'+' || part[i] == u'-')) negative = part[i++] == u'-';
  if (i == part.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < u'0' || part[i] > u'9') return std::nullopt;
    value = std::min<int64_t>(value * 10 + (part[i] - u'0'), 1000000);
  }
  return negative ? -value : value;
}

}  // namespace

uint32_t LinkColorFromText(StringView text) {
  int64_t parts[3] = {0, 0, 255};
  size_t start = 0;
  for (int index = 0; index < 3 && start <= text.size(); ++index) {
    size_t comma = text.find(u',', start);
    if (comma == StringView::npos) comma = text.size();
    if (const auto value = DecimalPart(text.substr(start, comma - start)))
      parts[index] = std::clamp<int64_t>(*value, 0, 255);
    start = comma + 1;
  }
  return static_cast<uint32_t>(parts[0] | (parts[1] << 8) | (parts[2] << 16));
}

String PackedVersionText(int64_t number) {
  if (number < 0) number = 0;
  return IntToStr(number / 1000000) + u"." + IntToStr(number / 1000 % 1000) + u"." + IntToStr(number % 1000);
}
