// libFuzzer target: the cursor/icon directory, its images and the one-image files made
// from them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "QdUnits/image/QdCurIcoParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::span<const uint8_t> data(Data, Size);
  TIconDir dir;
  if (!ReadIconDir(data, dir)) return 0;
  std::vector<int> widths;
  for (const TIconDirEntry& entry : dir.Entries) {
    std::span<const uint8_t> image = IconImageBytes(data, entry);
    IsPngData(image);
    IsCompleteIconImage(image);
    std::vector<uint8_t> single = MakeSingleIconFile(dir.Type, entry, image);
    TIconDir one;
    // Each image, put alone in a one-image file, must read back as a directory with exactly one
    // entry, or the target traps.
    if (!ReadIconDir(single, one) || one.Entries.size() != 1) __builtin_trap();
    // A width byte of 0 is counted as 256, so every recorded width lies in 1..256.
    widths.push_back(entry.bWidth ? entry.bWidth : 256);
  }
  DefaultIconIndex(widths, 32);
  // Size % 300 picks a requested size in 0..299 that varies with the input; a 305-byte input, for
  // example, asks for 5.
  const int index = IconIndexBySize(widths, Size % 300);
  // Clamping must leave the index unchanged, so the chosen index has to lie within the widths
  // already.
  if (ClampImageIndex(index, static_cast<int>(widths.size())) != index) __builtin_trap();
  return 0;
}
