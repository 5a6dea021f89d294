#pragma once
// A PNG image over libpng (read by DecodePng). In memory every image has 8 bits per
// sample: colour rows (blue, green, red per pixel for truecolour; one byte per pixel for
// grey and palette), alpha rows apart from them (grey and truecolour with alpha), the
// palette, the transparency of a palette or of a single colour, and the file's other
// chunks, kept as they were read and written back when saved.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/PngDecoder.h"

class TBitmap;

enum TPngTransparency {
  ptmNone,     // opaque
  ptmBit,      // one colour is transparent (tRNS of a grey or truecolour image)
  ptmPartial,  // an alpha channel, or alpha values for palette entries
};

class TPngImage : public TGraphic {
 public:
  TPngImage();
  ~TPngImage() override;

  // From another PNG: a full copy. From a TBitmap: a truecolour image of its colours
  // (no alpha channel).
  void Assign(const TGraphic& source) override;
  // To a TBitmap: pf32bit with the alpha (not premultiplied) when the image has any
  // transparency, else pf24bit.
  bool AssignTo(TGraphic& dest) const override;
  // Stretched to the rectangle, blended over the canvas by its transparency.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // The size comes from loading or CreateBlank; these raise EInvalidGraphicOperation.
  void SetWidth(int value) override;
  void SetHeight(int value) override;

  // Bad or truncated data raises EInvalidGraphic; the image is then empty.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const override;

  TPngColorType ColorType() const { return FColorType; }
  int BitDepth() const { return 8; }
  // An empty (zeroed) image; only 8 bits per sample are made.
  void CreateBlank(TPngColorType colorType, int bitDepth, int width, int height);

  uint8_t* Scanline(int y);
  const uint8_t* Scanline(int y) const;
  int ScanlineBytes() const;
  bool HasAlpha() const { return FColorType == pctGrayscaleAlpha || FColorType == pctRGBAlpha; }
  // One byte per pixel; raises EInvalidGraphicOperation without an alpha channel.
  uint8_t* AlphaScanline(int y);
  const uint8_t* AlphaScanline(int y) const;
  // Gives a grey or truecolour image an opaque alpha channel, and every palette entry an
  // opaque alpha value.
  void CreateAlpha();
  // The colour of a pixel, alpha left out.
  TColor Pixel(int x, int y) const;

  TPngTransparency TransparencyMode() const;
  // The transparent colour of ptmBit (grey g gives RGB g, g, g), else clNone.
  TColor TransparentColor() const;
  const std::vector<TPngPaletteEntry>& Palette() const { return FPalette; }
  void SetPalette(const std::vector<TPngPaletteEntry>& palette);
  // Alpha of the palette entries (tRNS); entries past its end are opaque.
  const std::vector<uint8_t>& PaletteAlpha() const { return FPaletteAlpha; }

  const std::vector<TPngChunk>& Chunks() const { return FChunks; }
  const TPngChunk* FindChunk(const std::string& name) const;
  bool RemoveChunk(const std::string& name);  // every chunk of that name

  // Loading refuses images of more pixels than this.
  static constexpr int64_t kMaxPixels = kMaxPngPixels;

 private:
  void Clear();
  void CheckRow(int y) const;

  int FWidth = 0;
  int FHeight = 0;
  TPngColorType FColorType = pctRGB;
  std::vector<uint8_t> FPixels;
  std::vector<uint8_t> FAlpha;
  std::vector<TPngPaletteEntry> FPalette;
  std::vector<uint8_t> FPaletteAlpha;
  TColor FTransparentColor = clNone;  // of a grey or truecolour image
  std::vector<TPngChunk> FChunks;
};
