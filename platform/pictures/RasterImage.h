#pragma once
// Base of the picture classes that decode a file once into a bitmap (JPEG, JPEG 2000,
// the GDI+ formats). The file's bytes are kept, so saving gives the file back.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

class TRasterImage : public TGraphic {
 public:
  // From a picture of the same class: its bytes and pixels.
  void Assign(const TGraphic& source) override;
  // To a TBitmap: a copy of the decoded pixels.
  bool AssignTo(TGraphic& dest) const override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return FBitmap.Empty(); }
  int Width() const override { return FBitmap.Width(); }
  int Height() const override { return FBitmap.Height(); }
  // The size comes from the file; these raise EInvalidGraphicOperation.
  void SetWidth(int value) override;
  void SetHeight(int value) override;

  // Decodes the rest of the stream. On failure the picture is empty and the decoder's
  // exception passes on.
  void LoadFromStream(TStream& stream) override;
  // As LoadFromStream, but for a picture that is only shown: the file's bytes are not
  // kept (nor, where the decoder reads the stream itself, read whole), and saving
  // writes nothing.
  void LoadForShowing(TStream& stream);
  void SaveToStream(TStream& stream) const override;
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const override;

  const TBitmap& Bitmap() const { return FBitmap; }

 protected:
  // Fills bitmap with the whole picture; raises on data it cannot decode.
  virtual void Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) = 0;
  // The same from the rest of the stream; by default through its bytes read whole.
  virtual void DecodeStream(TStream& stream, TBitmap& bitmap);
  // Takes pixels that came from elsewhere, with the bytes that saving writes.
  void SetPicture(std::vector<uint8_t> bytes, const TBitmap& pixels);
  TBitmap& MutableBitmap() { return FBitmap; }

 private:
  std::vector<uint8_t> FBytes;
  TBitmap FBitmap;
};
