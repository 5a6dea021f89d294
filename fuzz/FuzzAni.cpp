// libFuzzer target: the RIFF chunks of animated cursors, their frames and frame timing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "QdUnits/image/QdAniParser.h"
#include "QdUnits/image/QdCurIcoParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TAniFile ani;
  if (!ReadAni(std::span<const uint8_t>(Data, Size), ani)) return 0;
  for (size_t i = 0; i < ani.Frames.size(); ++i) {
    std::vector<uint8_t> icon = AniFrameAsIcon(ani.Frames[i]);
    TIconDir dir;
    if (ReadIconDir(icon, dir))
      for (const TIconDirEntry& entry : dir.Entries) IsCompleteIconImage(IconImageBytes(icon, entry));
    const uint32_t jiffies = AniFrameJiffies(ani.Rates, ani.Header.iDispRate, static_cast<int>(i));
    if (AniFrameInterval(static_cast<int>(i % 1001), jiffies) == 0) __builtin_trap();
  }
  return 0;
}
