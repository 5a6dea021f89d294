// libFuzzer target: the INI reader with the value forms. Any bytes read as a file; what it
// writes reads back to the same bytes, and every value goes through each value form,
// whose written result reads back as what was read.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "app/formats/IniValues.h"
#include "app/formats/ShortCutFile.h"
#include "fuzz/FuzzCheck.h"
#include "platform/base/IniFile.h"

namespace {

void CheckValue(const String& value) {
  if (auto n = IniTextToInt(value)) CHECK(IniTextToInt(IntToStr(*n)) == n);
  for (char16_t sep : {u'.', u','}) {
    if (auto f = IniTextToFloat(value, sep)) {
      CHECK(std::isfinite(*f));
      auto back = IniTextToFloat(IniFloatToText(*f, sep), sep);
      CHECK(back && std::fabs(*back - *f) <= std::fabs(*f) * 1e-14);
    }
  }
  if (auto c = IniTextToColor(value)) CHECK(IniTextToColor(IniColorToText(*c)) == ColorToRGB(*c));
  if (auto s = ShortCutFromEntry(value)) CHECK(ShortCutFromEntry(ShortCutToEntry(*s)) == s);
  for (const String& item : SplitShortCutEntry(value)) TextToShiftState(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TIniFile ini = TIniFile::FromBytes(Data, Size);
  const std::vector<uint8_t> written = ini.ToBytes();
  TIniFile again = TIniFile::FromBytes(written.data(), written.size());
  CHECK(again.ToBytes() == written);

  for (const String& section : ini.Sections()) {
    CHECK(ini.SectionExists(section));
    for (const String& key : ini.Keys(section)) {
      CHECK(ini.ValueExists(section, key));
      CheckValue(ini.ReadString(section, key, String()));
    }
  }
  // Changes keep the file readable to the same content.
  const std::vector<String> sections = ini.Sections();
  if (!sections.empty()) {
    ini.WriteString(sections.back(), u"Added", u"v\r\nw");
    ini.EraseSection(sections.front());
    const std::vector<uint8_t> changed = ini.ToBytes();
    CHECK(TIniFile::FromBytes(changed.data(), changed.size()).ToBytes() == changed);
  }
  return 0;
}
