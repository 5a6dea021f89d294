// libFuzzer target: the RIFF chunks of animated cursors, their frames and frame timing.
// Every frame lies inside the file, a frame turned into an icon differs only in its
// directory type, and a frame's interval is at least 1 ms, shrinks as the speed grows,
// treats speeds below 1 as 1, and at speed 100 is the frame's duration in milliseconds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "QdUnits/image/QdAniParser.h"
#include "QdUnits/image/QdCurIcoParser.h"
#include "fuzz/FuzzCheck.h"

namespace {

void CheckInterval(uint32_t jiffies) {
  const uint64_t exact = std::clamp<uint64_t>(uint64_t{jiffies} * 1000 / 60, 1, 0x7FFFFFFF);
  const uint32_t atNormal = AniFrameInterval(100, jiffies);
  // The program works in floating point: one off where the exact value is whole.
  CHECK(atNormal + uint64_t{1} >= exact && atNormal <= exact + 1);
  CHECK(AniFrameInterval(0, jiffies) == AniFrameInterval(1, jiffies));
  CHECK(AniFrameInterval(-5, jiffies) == AniFrameInterval(1, jiffies));
  uint32_t previous = AniFrameInterval(1, jiffies);
  for (const int speed : {2, 33, 99, 100, 101, 250, 999, 1000}) {
    const uint32_t interval = AniFrameInterval(speed, jiffies);
    CHECK(interval >= 1 && interval <= previous);
    previous = interval;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> data(Data, Size);
  TAniFile ani;
  if (!ReadAni(data, ani)) return 0;
  CHECK(ani.HasHeader || ani.Header.iDispRate == 0);
  for (size_t i = 0; i < ani.Frames.size(); ++i) {
    const std::span<const uint8_t> frame = ani.Frames[i];
    CHECK(frame.data() >= Data && frame.data() + frame.size() <= Data + Size);
    std::vector<uint8_t> icon = AniFrameAsIcon(frame);
    CHECK(icon.size() == frame.size());
    for (size_t k = 0; k < icon.size(); ++k) CHECK(icon[k] == (k == 2 ? 1 : frame[k]));
    TIconDir dir;
    if (ReadIconDir(icon, dir))
      for (const TIconDirEntry& entry : dir.Entries) IsCompleteIconImage(IconImageBytes(icon, entry));
    const int index = static_cast<int>(i);
    const uint32_t jiffies = AniFrameJiffies(ani.Rates, ani.Header.iDispRate, index);
    CHECK(jiffies == (i < ani.Rates.size() ? ani.Rates[i] : ani.Header.iDispRate));
    CheckInterval(jiffies);
  }
  return 0;
}
