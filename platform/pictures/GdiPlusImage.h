#pragma once
// Pictures decoded by GDI+ (PNG and TIFF for the image view; BMP, GIF, JPEG, PNG and
// TIFF for thumbnails), kept as 32-bit pixels with their alpha and drawn by GDI+, which
// also scales them smoothly. A GIF gives its first frame, a TIFF its first page.
#include "platform/pictures/RasterImage.h"

class TSynPicture : public TRasterImage {
 public:
  // From another GDI+ picture: a copy. From anything a TBitmap can take (a bitmap, a
  // JPEG 2000 picture ...): its pixels, and saving then writes them as BMP.
  void Assign(const TGraphic& source) override;
  // Drawn by GDI+ with its alpha over the canvas, interpolated when stretched.
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  // Some pixel is not fully opaque.
  bool Transparent() const override { return FHasAlpha; }

 protected:
  // Accepts BMP, GIF, JPEG, PNG and TIFF files whose header gives a size within the
  // bitmap bound (checked before GDI+ allocates anything); raises EInvalidGraphic for
  // other or undecodable data.
  void Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) override;
  // The same; the file's bytes are gone before an opaque picture's 24-bit copy is made.
  void DecodeStream(TStream& stream, TBitmap& bitmap) override;

 private:
  void NoteAlpha();
  // An opaque picture drops its alpha channel.
  void KeepAlphaIfUsed(TBitmap& bitmap);

  bool FHasAlpha = false;
};

// The image view's TIFF picture; a class of its own so that copies stay TIFF pictures.
class TTiffImage : public TSynPicture {};
