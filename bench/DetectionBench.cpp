// Throughput of the text-or-binary test and the character-set detection on 1 MiB of
// Shift_JIS text, next to a plain scan of the same bytes for scale; the last line is the
// ratio of the two.
#include <chrono>
#include <cstdio>
#include <vector>

#include "QdUnits/views/QdBinaryTextViewUtils.h"

namespace {

// Japanese prose in Shift_JIS: hiragana, kanji, halfwidth kana and ASCII, CR LF lines.
std::vector<uint8_t> ShiftJisText(size_t size) {
  const uint8_t line[] = {0x82, 0xB1, 0x82, 0xEA, 0x82, 0xCD, 0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA,
                          0x82, 0xCC, 0x95, 0xB6, 0x8F, 0xCD, 0x82, 0xC5, 0x82, 0xB7, 0x81, 0x42,
                          ' ',  'A',  'B',  'C',  ' ',  '1',  '2',  '3',  ' ',  0xB1, 0xB2, 0xB3,
                          0x0D, 0x0A};
  std::vector<uint8_t> text;
  text.reserve(size);
  while (text.size() < size) text.push_back(line[text.size() % sizeof line]);
  return text;
}

template <class F>
double MegabytesPerSecond(size_t bytes, int rounds, F&& run) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<double>(bytes) * rounds / (1024.0 * 1024.0) / elapsed.count();
}

}  // namespace

int main() {
  const std::vector<uint8_t> text = ShiftJisText(kDetectionSampleSize);
  TMemoryStream stream;
  stream.LoadFromBytes(text.data(), text.size());
  const int rounds = 200;

  volatile long sink = 0;
  const double scan = MegabytesPerSecond(text.size(), rounds, [&] {
    long controls = 0;
    for (uint8_t b : text) controls += b < 0x20;
    sink = sink + controls;
  });

  int code = 0;
  bool isText = false;
  const double detect = MegabytesPerSecond(text.size(), rounds, [&] {
    isText = IsTextStream(stream);
    code = DetectCharacterSet(stream);
  });

  std::printf("sample: %zu bytes of Shift_JIS text; text: %s, character set code: %d\n", text.size(),
              isText ? "yes" : "no", code);
  std::printf("plain scan (bytes < 0x20):             %10.1f MB/s\n", scan);
  std::printf("IsTextStream + DetectCharacterSet:     %10.1f MB/s\n", detect);
  std::printf("detection/scan %.2f (goal >= 0.5)\n", detect / scan);
  return isText && code == 11 ? 0 : 1;
}
