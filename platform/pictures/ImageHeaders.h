#pragma once
// Image formats from their first bytes and header facts without decoding.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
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

// A box of a JPEG 2000 file: a 4-byte length (0: up to the end of the file; 1: a 64-bit
// length follows the type), then the type. The boxes of a file follow one another from
// the end of the 12-byte signature box on.
inline constexpr int64_t kJp2SignatureSize = 12;
struct TJp2Box {
  std::array<uint8_t, 4> Type{};
  int64_t Contents = 0;  // position of the first byte after the header
  int64_t End = 0;       // position of the next box, at most the end of the file
  bool Is(std::string_view AType) const {
    return std::string_view(reinterpret_cast<const char*>(Type.data()), Type.size()) == AType;
  }
};
// The box whose header is at APosition of a file of ASize bytes, from the 16 bytes there
// (zeros past the end). Nothing when the header lies past the end or gives a length
// shorter than itself; a length past the end ends the box at the end.
std::optional<TJp2Box> ParseJp2Box(std::span<const uint8_t, 16> AHeader, int64_t APosition, int64_t ASize);

// Where the chunk of an animated cursor after one of ASize bytes, whose data ends at
// AUnpadded, starts, for chunks that end by AEnd. RIFF pads an odd size with one byte,
// but some writers leave the pad out: the unpadded position wins only when it looks
// more like a chunk than the padded one. AAfter: the bytes from AUnpadded on (the first
// 5 are looked at; fewer where the data ends).
uint64_t AniNextChunk(std::span<const uint8_t> AAfter, uint64_t AUnpadded, uint64_t ASize, uint64_t AEnd);

// The size a GIF shows, from its logical screen as the file declares it and the frames
// on it, so that what the picture costs follows what its frames cover. A side of 0 takes
// what the frames reach from the screen's corner. A screen beyond the bitmap bound, or
// above kGifPlainScreenPixels and more than kGifScreenPerCoveredPixel times the pixels
// its frames cover together, is damaged: it is cut to the frames' reach, and refused where the
// cut leaves it damaged (frames far from the corner or off the screen). The header
// reader and the decoder size a GIF by this one rule.
inline constexpr int64_t kGifPlainScreenPixels = int64_t(1) << 24;
inline constexpr int64_t kGifScreenPerCoveredPixel = 64;
struct TGifCoverRect {
  int64_t Left, Top, Right, Bottom;
  auto operator<=>(const TGifCoverRect&) const = default;
};
class TGifScreenFit {
 public:
  TGifScreenFit(int32_t AScreenWidth, int32_t AScreenHeight);
  // A frame's place and size as its image descriptor gives them.
  void AddFrame(int64_t ALeft, int64_t ATop, int64_t AWidth, int64_t AHeight);
  bool HasFrames() const { return FHasFrames; }
  // The size shown; 0 x 0 for a screen refused as damaged.
  TSize Shown() const;
  // False when no frames can change what this declared screen shows.
  static bool DependsOnFrames(int32_t AScreenWidth, int32_t AScreenHeight);

 private:
  int32_t FScreenWidth;
  int32_t FScreenHeight;
  int64_t FRight = 0;    // what the frames reach
  int64_t FBottom = 0;
  // Each frame's part of the declared screen.
  std::vector<TGifCoverRect> FCover;
  bool FHasFrames = false;
};
// The same for the size ReadGifInfo gave, with the frame descriptors the file holds (a
// walk over its blocks, only when the screen depends on them), so that the size is the
// decoded picture's: 0 x 0 where the decoder refuses the screen. No frame: the size stays.
void CutDamagedGifScreen(TStream& AStream, TImageInfo& AInfo);
