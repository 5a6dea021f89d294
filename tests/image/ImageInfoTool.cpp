// Prints what the header readers make of a file, for comparing with other tools:
//   <format code> <width> <height> <bit count> <resolution> <broken 0|1>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "QdUnits/image/QdImageViewUtils.h"

namespace {

// Picks the header reader that matches the detected format, and each reader fills AInfo. The WMF
// reader is the only one given an extra argument.
void ReadInfo(TStream& AStream, ImageFormatCode AFormat, TImageInfo& AInfo) {
  switch (AFormat) {
    case ifBmp:
      ReadBmpInfo(AStream, AInfo);
      break;
    case ifGif:
      ReadGifInfo(AStream, AInfo);
      break;
    case ifJpeg:
      ReadJpegInfo(AStream, AInfo);
      break;
    case ifJp2:
      ReadJp2Info(AStream, AInfo);
      break;
    case ifPng:
      ReadPngInfo(AStream, AInfo);
      break;
    case ifTiff:
      ReadTiffInfo(AStream, AInfo);
      break;
    case ifAni:
      ReadAniInfo(AStream, AInfo);
      break;
    case ifCur:
      ReadCurInfo(AStream, AInfo);
      break;
    case ifIco:
      ReadIcoInfo(AStream, AInfo);
      break;
    case ifEmf:
      ReadEmfInfo(AStream, AInfo);
      break;
    case ifWmf:
      ReadWmfInfo(AStream, AInfo, 96);
      break;
    default:
      // For an unrecognised format the printed fields come from InitImageInfo, not from an
      // untouched struct.
      InitImageInfo(AInfo);
      break;
  }
}

}  // namespace

// Exits with 2 on a usage error or a file that cannot be opened. Otherwise it exits with 0, even
// when no format is recognised.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  // Reads the whole file unformatted, byte for byte, into memory before anything is parsed.
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());

  // The format comes first because both the broken check and the choice of header reader depend on
  // it.
  const ImageFormatCode format = DetectImageFormat(stream);
  const bool broken = IsBrokenImage(stream, format);
  TImageInfo info;
  ReadInfo(stream, format, info);
  // The format code is printed as its integer value, and broken is printed as 0 or 1.
  std::printf("%d %d %d %d %d %d\n", format, info.Width, info.Height, info.BitCount, info.Resolution,
              broken ? 1 : 0);
  return 0;
}
