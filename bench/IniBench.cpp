// Loading a 1 MiB settings file (read, parse, every value through its value form) next
// to a plain read and UTF-16 decode of the same bytes; and saving it (whole file out)
// next to a plain write of its bytes. The last line gives both times as multiples of the
// plain work.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/formats/IniValues.h"
#include "app/formats/ShortCutFile.h"
#include "bench/BenchTiming.h"
#include "platform/base/IniFile.h"

namespace {

constexpr size_t kFileSize = size_t{1} << 20;

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sections of keys of every value form, like the program's files, up to the size.
TIniFile MakeSettings() {
  TIniFile ini;
  for (int s = 0; ini.ToBytes().size() < kFileSize; ++s) {
    String section = u"Section" + IntToStr(s);
    for (int k = 0; k < 200; ++k) {
      String key = u"Key" + IntToStr(k);
      switch (k % 5) {
        case 0: IniWriteInteger(ini, section, key, k * 37 - 1000); break;
        case 1: IniWriteBool(ini, section, key, k & 2); break;
        case 2: IniWriteFloat(ini, section, key, k / 7.0, u'.'); break;
        case 3: IniWriteColor(ini, section, key, static_cast<TColor>(k * 0x10101)); break;
        default: ini.WriteString(section, key, ShortCutToEntry(static_cast<TShortCut>(scCtrl | (k % 200 + 1)))); break;
      }
    }
  }
  return ini;
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kp-ini-bench";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "settings.ini";
  const std::filesystem::path plainFile = dir / "plain.bin";
  const TIniFile settings = MakeSettings();
  const std::vector<uint8_t> bytes = settings.ToBytes();
  WriteAll(file, bytes);

  uint64_t sink = 0;
  TTimes load = Measure(21, [&] {
    std::vector<uint8_t> data = ReadAll(file);
    TIniFile ini = TIniFile::FromBytes(data.data(), data.size());
    // Each value through the form of its key, as the loaders do.
    for (const String& s : ini.Sections()) {
      int k = 0;
      for (const String& key : ini.Keys(s)) {
        String v = ini.ReadString(s, key, String());
        switch (k++ % 5) {
          case 0: case 1: sink += static_cast<uint32_t>(IniTextToInt(v).value_or(0)); break;
          case 2: sink += static_cast<uint64_t>(IniTextToFloat(v, u'.').value_or(0)); break;
          case 3: sink += static_cast<uint32_t>(IniTextToColor(v).value_or(0)); break;
          default: sink += ShortCutFromEntry(v).value_or(0); break;
        }
      }
    }
  });
  TTimes plainLoad = Measure(21, [&] {
    std::vector<uint8_t> data = ReadAll(file);
    String text(data.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    for (char16_t c : text) sink += c;
  });
  TTimes save = Measure(21, [&] { WriteAll(file, settings.ToBytes()); });
  TTimes plainSave = Measure(21, [&] { WriteAll(plainFile, bytes); });
  std::filesystem::remove_all(dir);

  const double mib = static_cast<double>(bytes.size()) / (1 << 20);
  std::printf("settings file: %.2f MiB (checksum %llu)\n", mib, static_cast<unsigned long long>(sink & 0xFFFF));
  std::printf("load  %8.2f ms  plain read and decode %8.2f ms\n", load.Median, plainLoad.Median);
  std::printf("save  %8.2f ms  plain write           %8.2f ms\n", save.Median, plainSave.Median);
  std::printf("ratio load/plain %.2f, save/plain %.2f\n", load.Median / plainLoad.Median,
              save.Median / plainSave.Median);
  return 0;
}
