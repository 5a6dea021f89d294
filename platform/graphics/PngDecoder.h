#pragma once
// PNG files read through libpng into plain memory, as the PNG class keeps them: 8 bits per
// sample, colour rows (blue, green, red per pixel for truecolour; one byte per pixel for
// grey and palette), alpha rows apart from them, the palette and its alpha, the
// transparent colour of a grey or truecolour image, and the other chunks as they were.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TStream;

// Colour types of the PNG header.
enum TPngColorType : int {
  pctGrayscale = 0,
  pctRGB = 2,
  pctPalette = 3,
  pctGrayscaleAlpha = 4,
  pctRGBAlpha = 6,
};

struct TPngPaletteEntry {
  uint8_t R = 0, G = 0, B = 0;
};

struct TPngChunk {
  std::string Name;           // four letters, such as "gAMA"
  std::vector<uint8_t> Data;  // without length and CRC
  int Location = 0;           // before PLTE, before IDAT or after IDAT (libpng's flags)
};

struct TPngData {
  int Width = 0;
  int Height = 0;
  TPngColorType ColorType = pctRGB;
  std::vector<uint8_t> Pixels;  // Height rows of Width x ColourBytes(ColorType)
  std::vector<uint8_t> Alpha;   // Height rows of Width, for the colour types with alpha
  std::vector<TPngPaletteEntry> Palette;
  std::vector<uint8_t> PaletteAlpha;  // tRNS of a palette image
  bool HasTransparentColor = false;   // tRNS of a grey (R = G = B) or truecolour image
  TPngPaletteEntry TransparentColor;
  std::vector<TPngChunk> Chunks;
};

// Loading refuses images of more pixels than this.
inline constexpr int64_t kMaxPngPixels = int64_t(1) << 26;

// Bytes of colour per pixel in the decoded rows.
int PngColourBytes(TPngColorType type);
bool IsValidPngColorType(int type);

// Ancillary chunks libpng knows but that the PNG class keeps as they are, unread (in
// libpng's list form: names ended by NUL).
inline constexpr unsigned char kPngKeptKnownChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
inline constexpr int kPngKeptKnownChunkCount = 18;

// Reads one PNG from the stream's position up to its IEND chunk. Bad, truncated or
// unsupported data and a size beyond kMaxPngPixels raise EInvalidGraphic; an error of the
// stream passes on. Memory grows with the image data read, not with the size the header
// claims.
TPngData DecodePng(TStream& stream);

// Whether the image data of the PNG at the stream's position is long enough to inflate to
// every row its header declares; a file cut short or crafted to claim a huge size is
// not. Only chunk headers are read; the position is put back. True when the header is
// no PNG header: that is for a decoder to refuse.
bool PngImageDataCanFillRows(TStream& stream);

// Where the rows of an opaque picture go: the first row and the distance between rows.
struct TPngRows {
  uint8_t* First = nullptr;
  ptrdiff_t RowBytes = 0;
};

// Reads an opaque PNG from the stream's position straight into rows of 3 bytes a pixel
// (blue, green, red) that begin makes once the header gave the size (a 24-bit bitmap's
// own rows, say), interlaced passes in place: no other full-size memory. Opaque here: grey,
// truecolour or palette of up to 8 bits a sample, without a transparency chunk, and
// without a gamma other than the usual 1 / 2.2. For any other PNG the result is false
// and begin is not called (the stream has moved on). Bad or truncated data raise as
// DecodePng does; more than maxPixels pixels raise EOutOfResources before begin.
bool DecodeOpaquePngBgr(TStream& stream, const std::function<TPngRows(int width, int height)>& begin,
                        int64_t maxPixels);

// As DecodeOpaquePngBgr, for a PNG of any colour type and depth: 16-bit samples are cut
// to 8, and pixels that are not opaque (alpha channel or transparency chunk) are blended
// over the background. Still false (begin not called) for another gamma, and for an
// interlaced PNG that is not opaque.
struct TPngBackground {
  uint8_t R = 0, G = 0, B = 0;
};
bool DecodePngOnBackgroundBgr(TStream& stream, TPngBackground background,
                              const std::function<TPngRows(int width, int height)>& begin, int64_t maxPixels);

// Where rows go one at a time, top down: Next gives the memory of the next row (3 bytes a
// pixel: blue, green, red), Done says that it is written.
struct TPngRowSink {
  std::function<uint8_t*()> Next;
  std::function<void()> Done;
};
// As DecodePngOnBackgroundBgr, handing the rows to the sink that begin makes as each is
// decoded, so that no memory of the whole picture is needed. False (begin not called)
// also for an interlaced PNG, whose passes need every row at once.
// With inflated, the image data is not inflated here: inflated gives it, once the header and
// the chunks before the image data were read (and checked) from the stream.
class TPngInflatedData;
bool DecodePngOnBackgroundBgrRows(TStream& stream, TPngBackground background,
                                  const std::function<TPngRowSink(int width, int height)>& begin, int64_t maxPixels,
                                  TPngInflatedData* inflated = nullptr);

// The image data of a PNG inflated by someone else: the filtered rows (a filter byte before
// each row) that its chunks inflate to, in order.
class TPngInflatedData {
 public:
  virtual ~TPngInflatedData() = default;
  // The stream stands at the data of the first image data chunk, which is firstLength long.
  virtual void Begin(TStream& stream, uint32_t firstLength) = 0;
  // Up to count bytes of the rows; fewer when the file ends, -1 when the data is damaged. The
  // decoder raises for both.
  virtual int32_t Read(uint8_t* buffer, int32_t count) = 0;
};
