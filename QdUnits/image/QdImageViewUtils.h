#pragma once
// The cheap pre-check for image files the decoders handle badly.
#include <cstdint>
#include <memory>

#include "platform/base/Stream.h"
#include "platform/graphics/PngDecoder.h"
#include "platform/pictures/ImageHeaders.h"

// True when the file is damaged in a way the decoders handle badly. Never raises:
// an unreadable file counts as broken.
bool IsBrokenImage(TStream& AStream, ImageFormatCode AFormat);

// True when the PNG image data (IDAT chunks) is damaged: bad CRC on a used-up chunk,
// a zlib error, or data that ends before AHeight rows. A file cut off inside the
// data passes.
bool CheckPngData(TStream& AStream, uint8_t AColorType, uint8_t ABitDepth, int32_t AWidth, int32_t AHeight);

struct TIdatInflateState;

// The check of CheckPngData made while the PNG decoder reads the rows: what it inflates
// goes on to the decoder, so the image data is inflated once. Damaged() is what
// CheckPngData says of the rows read so far.
class TPngDataCheck : public TPngInflatedData {
 public:
  TPngDataCheck();
  ~TPngDataCheck() override;
  void Begin(TStream& AStream, uint32_t AFirstLength) override;
  int32_t Read(uint8_t* ABuffer, int32_t ACount) override;
  bool Damaged() const { return FDamaged; }
  // Once the decoder has every row: what the decoder goes on to read of the image data.
  // Where the stream did not end with the rows, one more piece of it and as much more as
  // gives bytes (damage there is only noted), then the rest of the chunk it stopped in and
  // that chunk's CRC. A CRC that differs, another chunk where more was read, or the end of
  // the file raise EInvalidGraphic.
  void FinishRows();

 private:
  std::unique_ptr<TIdatInflateState> FState;
  int64_t FEndPosition = 0;
  uint32_t FCrc = 0;
  bool FDamaged = false;
};
