// libFuzzer target: the broken-image pre-check for every format code.
#include <cstddef>
#include <cstdint>

#include "QdUnits/image/QdImageViewUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  for (ImageFormatCode format = ifBmp; format <= ifWmf; ++format) IsBrokenImage(stream, format);
  IsBrokenImage(stream, DetectImageFormat(stream));
  return 0;
}
