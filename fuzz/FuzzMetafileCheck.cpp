// libFuzzer target: the record checks that stand between a metafile and GDI.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pictures/MetafileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::span<const uint8_t> data(Data, Size);
  IsPlayableEmf(data);
  IsPlayableWmf(data);
  return 0;
}
