/*
 * Keeps a picture both as its file's bytes and as the bitmap decoded from them. Loading fills
 * both, saving writes the bytes back unchanged, and drawing, size and clipboard export go through
 * the bitmap. Subclasses supply Decode, and may supply DecodeStream. The load methods clear both
 * parts first and empty the bitmap again if decoding raises, so a failed load never leaves old
 * pixels behind.
 */
#include "platform/pictures/RasterImage.h"

#include <typeinfo>

#include "platform/pictures/PictureData.h"
#include "platform/base/Stream.h"

void TRasterImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  // The exact class must match, so a picture of another subclass goes to the base Assign and its
  // bytes never end up under a different decoder.
  if (typeid(source) != typeid(*this)) {
    TGraphic::Assign(source);
    return;
  }
  const auto& image = static_cast<const TRasterImage&>(source);
  SetPicture(image.FBytes, image.FBitmap);
}

void TRasterImage::SetPicture(std::vector<uint8_t> bytes, const TBitmap& pixels) {
  // The bitmap is taken before the bytes, so if Assign raises, FBytes is still untouched.
  FBitmap.Assign(pixels);
  FBytes = std::move(bytes);
  Changed();
}

bool TRasterImage::AssignTo(TGraphic& dest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(&dest);
  if (!bitmap) return false;
  bitmap->Assign(FBitmap);
  return true;
}

void TRasterImage::Draw(TCanvas& canvas, const TRect& rect) const { FBitmap.Draw(canvas, rect); }

void TRasterImage::SetWidth(int) { throw EInvalidGraphicOperation(u"Cannot change the size of this picture"); }

void TRasterImage::SetHeight(int) { throw EInvalidGraphicOperation(u"Cannot change the size of this picture"); }

void TRasterImage::LoadFromStream(TStream& stream) {
  FBytes.clear();
  FBitmap.SetSize(0, 0);
  try {
    std::vector<uint8_t> bytes = ReadPictureBytes(stream);
    // Decoding comes before the bytes are stored, so after a failure FBytes stays empty from the
    // clear above and SaveToStream writes nothing.
    Decode(bytes, FBitmap);
    FBytes = std::move(bytes);
  } catch (...) {
    FBitmap.SetSize(0, 0);
    throw;
  }
  Changed();
}

void TRasterImage::LoadForShowing(TStream& stream) {
  FBytes.clear();
  FBitmap.SetSize(0, 0);
  try {
    // Nothing is stored in FBytes here, which is what makes saving write nothing.
    DecodeStream(stream, FBitmap);
  } catch (...) {
    FBitmap.SetSize(0, 0);
    throw;
  }
  Changed();
}

void TRasterImage::DecodeStream(TStream& stream, TBitmap& bitmap) { Decode(ReadPictureBytes(stream), bitmap); }

void TRasterImage::SaveToStream(TStream& stream) const {
  // Empty bytes, after LoadForShowing or a failed load, mean the stream is left untouched.
  if (!FBytes.empty()) stream.WriteBuffer(FBytes.data(), static_cast<int32_t>(FBytes.size()));
}

void TRasterImage::SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const {
  FBitmap.SaveToClipboardFormat(format, data, palette);
}
