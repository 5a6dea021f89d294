// libFuzzer target: the spin edit's value text. The first bytes pick the kind, the limits
// and the decimals; the rest, read as ASCII and as UTF-16, is text typed or pasted into
// the box. Reading never fails, and the text written back reads as the value written,
// within the limits when there are any.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "QdUnits/controls/QdSpinValue.h"
#include "fuzz/FuzzCheck.h"

namespace {

void Check(TQdSpinValue& value, StringView text) {
  const double read = SpinNumberToFloat(value.Read(text));
  const String written = value.Write(read);
  CHECK(std::isfinite(value.ValueFloat()));
  if (value.MinValue() != value.MaxValue()) {
    CHECK(value.ValueFloat() >= value.MinValue() && value.ValueFloat() <= value.MaxValue());
  }
  TQdSpinValue again = value;
  const TQdSpinNumber back = again.Read(written);
  if (value.ValueKind() == vkFloat) {
    // Written with a fixed number of decimals: as close as those decimals allow.
    const double tolerance = std::fabs(value.ValueFloat()) * 1e-15 + std::pow(10.0, -value.DecimalPlaces());
    CHECK(std::fabs(std::get<double>(back) - value.ValueFloat()) <= tolerance);
  } else {
    CHECK(std::get<int64_t>(back) == value.ValueInt());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 3) return 0;
  static const double kLimits[][2] = {{0, 0}, {1, 100}, {0.01, 8}, {-1e300, 1e300}, {-5, -5}};
  TQdSpinValue value(Data[0] & 0x80 ? u',' : u'.');
  value.SetValueKind(static_cast<TQdValueKind>(Data[0] % 3));
  value.SetMinValue(kLimits[Data[1] % 5][0]);
  value.SetMaxValue(kLimits[Data[1] % 5][1]);
  value.SetShowPlusSign(Data[1] & 0x80);
  value.SetDecimalPlaces(Data[2] % 20);
  Data += 3;
  Size -= 3;

  String ascii(Data, Data + Size);
  Check(value, ascii);
  String wide;
  for (size_t i = 0; i + 1 < Size; i += 2) wide.push_back(static_cast<char16_t>(Data[i] | Data[i + 1] << 8));
  Check(value, wide);
  for (const char16_t c : ascii) SpinKeyAllowed(c, value.ValueKind(), value.DecimalSeparator());
  return 0;
}
