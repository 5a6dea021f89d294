#pragma once
// Image formats from their first bytes and header facts without decoding.
#include <cstdint>
#include <span>

#include "platform/base/Stream.h"

// The image range of the content-kind codes.
using ImageFormatCode = int32_t;
inline constexpr ImageFormatCode ifUnknown = -1;
inline constexpr ImageFormatCode ifBmp = 100;
inline constexpr ImageFormatCode ifGif = 101;
inline constexpr ImageFormatCode ifJpeg = 102;
inline constexpr ImageFormatCode ifJp2 = 103;
inline constexpr ImageFormatCode ifPng = 104;
inline constexpr ImageFormatCode ifTiff = 105;
inline constexpr ImageFormatCode ifAni = 106;
inline constexpr ImageFormatCode ifCur = 107;
inline constexpr ImageFormatCode ifIco = 108;
inline constexpr ImageFormatCode ifEmf = 109;
inline constexpr ImageFormatCode ifWmf = 110;

struct TImageInfo {
  int32_t Format = ifUnknown;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t BitCount = 0;    // bits per pixel, low 8 bits
  int32_t Resolution = 0;  // dots per inch
};

ImageFormatCode DetectImageFormat(TStream& AStream);

void InitImageInfo(TImageInfo& AInfo);

// Each reader positions the stream itself and leaves it where its reading ended.
// Bytes a short file lacks read as 0; stream errors pass to the caller.
void ReadBmpInfo(TStream& AStream, TImageInfo& AInfo);
void ReadGifInfo(TStream& AStream, TImageInfo& AInfo);
void ReadJpegInfo(TStream& AStream, TImageInfo& AInfo);
void ReadJp2Info(TStream& AStream, TImageInfo& AInfo);
void ReadPngInfo(TStream& AStream, TImageInfo& AInfo);
void ReadTiffInfo(TStream& AStream, TImageInfo& AInfo);
void ReadAniInfo(TStream& AStream, TImageInfo& AInfo);
void ReadCurInfo(TStream& AStream, TImageInfo& AInfo);
void ReadIcoInfo(TStream& AStream, TImageInfo& AInfo);
void ReadEmfInfo(TStream& AStream, TImageInfo& AInfo);
// AScreenPixelsPerInchY: the screen's logical pixels per inch, vertically.
void ReadWmfInfo(TStream& AStream, TImageInfo& AInfo, int32_t AScreenPixelsPerInchY);

// The stream is on an icon directory; gives the absolute position of the image data
// of the entry that describes the file (the 32-pixel one, else the last).
int64_t LocateIconImage(TStream& AStream);

// The value of one 12-byte TIFF directory entry (SHORT or LONG; other types 0).
uint32_t TiffEntryValue(std::span<const uint8_t, 12> AEntry, bool ABigEndian);
