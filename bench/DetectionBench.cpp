// Throughput of the text-or-binary test and the character-set detection on 1 MiB samples
// of each kind of text, next to a plain scan of the same bytes in the same run for scale:
// one line per kind; the last line is the worst ratio of detection to scan.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "QdUnits/views/QdBinaryTextViewUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The line repeated to the size.
Bytes Repeat(const Bytes& line, size_t size) {
  Bytes text;
  text.reserve(size);
  while (text.size() < size) text.push_back(line[text.size() % line.size()]);
  return text;
}

// Japanese prose: hiragana, kanji, halfwidth kana and ASCII, CR LF lines.
const Bytes kShiftJisLine{0x82, 0xB1, 0x82, 0xEA, 0x82, 0xCD, 0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x82,
                          0xCC, 0x95, 0xB6, 0x8F, 0xCD, 0x82, 0xC5, 0x82, 0xB7, 0x81, 0x42, ' ',  'A',
                          'B',  'C',  ' ',  '1',  '2',  '3',  ' ',  0xB1, 0xB2, 0xB3, 0x0D, 0x0A};
// The same prose in EUC-JP (halfwidth kana through single shift 2) and in UTF-8.
const Bytes kEucJpLine{0xA4, 0xB3, 0xA4, 0xEC, 0xA4, 0xCF, 0xC6, 0xFC, 0xCB, 0xDC, 0xB8, 0xEC, 0xA4, 0xCE,
                       0xCA, 0xB8, 0xBE, 0xCF, 0xA4, 0xC7, 0xA4, 0xB9, 0xA1, 0xA3, ' ',  'A',  'B',  'C',
                       ' ',  '1',  '2',  '3',  ' ',  0x8E, 0xB1, 0x8E, 0xB2, 0x8E, 0xB3, 0x0D, 0x0A};
const Bytes kUtf8Line{0xE3, 0x81, 0x93, 0xE3, 0x82, 0x8C, 0xE3, 0x81, 0xAF, 0xE6, 0x97, 0xA5, 0xE6, 0x9C, 0xAC,
                      0xE8, 0xAA, 0x9E, 0xE3, 0x81, 0xAE, 0xE6, 0x96, 0x87, 0xE7, 0xAB, 0xA0, 0xE3, 0x81, 0xA7,
                      0xE3, 0x81, 0x99, 0xE3, 0x80, 0x82, ' ',  'A',  'B',  'C',  ' ',  '1',  '2',  '3',
                      ' ',  0xEF, 0xBD, 0xB1, 0xEF, 0xBD, 0xB2, 0xEF, 0xBD, 0xB3, 0x0D, 0x0A};
const Bytes kAsciiLine{'T', 'h', 'e', ' ', 'q', 'u', 'i', 'c', 'k', ' ', 'b', 'r', 'o', 'w', 'n', ' ', 'f',
                       'o', 'x', ' ', 'j', 'u', 'm', 'p', 's', ' ', '1', '2', '3', '\t', '!', 0x0D, 0x0A};

struct TKind {
  const char* Name;
  Bytes Text;
  int Code;
};

std::vector<TKind> Kinds() {
  Bytes asciiThenPair = Repeat(kAsciiLine, kDetectionSampleSize);
  asciiThenPair[asciiThenPair.size() - 2] = 0x82;
  asciiThenPair[asciiThenPair.size() - 1] = 0xA0;
  return {
      {"Shift_JIS", Repeat(kShiftJisLine, kDetectionSampleSize), 11},
      {"EUC-JP", Repeat(kEucJpLine, kDetectionSampleSize), 12},
      {"UTF-8", Repeat(kUtf8Line, kDetectionSampleSize), 14},
      {"ASCII", Repeat(kAsciiLine, kDetectionSampleSize), 10},
      {"ASCII, Shift_JIS pair at the end", std::move(asciiThenPair), 11},
  };
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  constexpr int kRounds = 15;
  constexpr int kRepeats = 20;
  double worst = 1e9;
  bool right = true;
  volatile long sink = 0;
  for (const TKind& kind : Kinds()) {
    TMemoryStream stream;
    stream.LoadFromBytes(kind.Text.data(), kind.Text.size());
    int code = 0;
    bool isText = false;
    // Scan and detection in turns, the best of each pair's ratio kept apart from load
    // that comes and goes: the median of the rounds' ratios.
    std::vector<double> ratios, scans, detects;
    for (int round = 0; round < kRounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRepeats; ++i) {
        long controls = 0;
        for (uint8_t b : kind.Text) controls += b < 0x20;
        sink = sink + controls;
      }
      const double scan = Seconds(start);
      start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRepeats; ++i) {
        isText = IsTextStream(stream);
        code = DetectCharacterSet(stream);
      }
      const double detect = Seconds(start);
      ratios.push_back(scan / detect);
      scans.push_back(scan);
      detects.push_back(detect);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(scans.begin(), scans.end());
    std::sort(detects.begin(), detects.end());
    const double mb = static_cast<double>(kind.Text.size()) * kRepeats / (1024.0 * 1024.0);
    const double ratio = ratios[ratios.size() / 2];
    right = right && isText && code == kind.Code;
    worst = std::min(worst, ratio);
    std::printf("%-34s scan %8.1f MB/s, detection %8.1f MB/s, code %d%s: detection/scan %.2f\n", kind.Name,
                mb / scans[scans.size() / 2], mb / detects[detects.size() / 2], code,
                isText && code == kind.Code ? "" : " (WRONG)", ratio);
  }
  std::printf("worst detection/scan %.2f (goal >= 0.5)\n", worst);
  return right ? 0 : 1;
}
