#pragma once
// Pixels in a DIB's own row layout (24 or 32 bits a pixel, rows padded to 4 bytes,
// top-down) in one block of plain memory: a picture kept by the thousand (a file list's
// thumbnails) holds no system object and no memory mapping of its own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TDibPixels {
 public:
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // 24 or 32.
  int BitCount() const { return FBitCount; }
  // Keeps the pixels of the common area; new pixels are zero. A side of 0 empties.
  // Raises EInvalidGraphicOperation for a negative side, EOutOfResources beyond the bound.
  void SetSize(int width, int height);
  // 24 or 32 (else EInvalidGraphicOperation): colours kept, a new alpha byte is 0.
  void SetBitCount(int bitCount);

  // Bytes a row, a multiple of 4.
  int RowBytes() const { return RowBytesOf(FWidth, FBitCount); }
  // Row y from the top; EInvalidGraphicOperation outside the rows.
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;
  // All rows, top-down.
  const uint8_t* Bits() const { return FBits.data(); }
  uint8_t* Bits() { return FBits.data(); }

  // The BMP file of the pixels (info header, no colour table, rows bottom-up), written
  // straight into memory of BmpFileSize() bytes (0 and nothing for an empty picture).
  size_t BmpFileSize() const;
  void WriteBmpFile(uint8_t* out) const;
  // A whole BMP file, its "BM" first: 32-bit files keep 32 bits, all others become 24.
  // Bad data raises EInvalidGraphic and leaves the pixels as they were.
  void LoadFromBmpFile(std::span<const uint8_t> file);

  static int RowBytesOf(int width, int bitCount) {
    return static_cast<int>((static_cast<int64_t>(width) * bitCount + 31) / 32 * 4);
  }

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FBitCount = 32;
  std::vector<uint8_t> FBits;
};
