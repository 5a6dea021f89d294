// libFuzzer target: format recognition and every header reader on one input.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "QdUnits/image/QdImageViewUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  DetectImageFormat(stream);

  // The same info goes through every reader in turn, so each reader starts from whatever the ones
  // before it left there.
  TImageInfo info;
  ReadBmpInfo(stream, info);
  ReadGifInfo(stream, info);
  ReadJpegInfo(stream, info);
  ReadJp2Info(stream, info);
  ReadPngInfo(stream, info);
  ReadTiffInfo(stream, info);
  ReadAniInfo(stream, info);
  ReadCurInfo(stream, info);
  ReadIcoInfo(stream, info);
  ReadEmfInfo(stream, info);
  ReadWmfInfo(stream, info, 96);

  stream.SetPosition(0);
  LocateIconImage(stream);
  // Up to 12 leading input bytes fill a zeroed entry; a 5-byte input leaves bytes 5 to 11 zero.
  std::array<uint8_t, 12> entry{};
  std::copy_n(Data, std::min<size_t>(Size, entry.size()), entry.begin());
  // The same entry is read with the flag false and then true.
  TiffEntryValue(entry, false);
  TiffEntryValue(entry, true);
  return 0;
}
