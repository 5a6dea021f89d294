/*
 * Loads EMF files and placeable WMF files into one GDI enhanced-metafile handle, and keeps the
 * file's bytes for SaveToStream and the header's pixel size for Width and Height. LoadFromStream
 * picks the loader by the placeable key and lets MetafileCheck vet the records before GDI sees
 * them. It sets bytes, kind and size only after a handle exists, and a failed load clears
 * everything.
 */
#include "platform/pictures/Metafile.h"

#include "platform/pictures/ImageHeaders.h"
#include "platform/pictures/MetafileCheck.h"
#include "platform/pictures/PictureData.h"
#include "platform/base/Stream.h"

namespace {

constexpr size_t kPlaceableHeaderSize = 22;

// The top byte is widened before the 24-bit shift, so values of 0x80 and above never reach int's
// sign bit.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

EInvalidGraphic Invalid() { return EInvalidGraphic(kSInvalidImage); }

// Falls back to 96 when there is no screen DC or when it reports a value that is not positive.
int ScreenPixelsPerInchY() {
  HDC dc = GetDC(nullptr);
  int ppi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return ppi > 0 ? ppi : 96;
}

TImageInfo HeaderInfo(std::span<const uint8_t> bytes, bool enhanced) {
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TImageInfo info;
  if (enhanced)
    ReadEmfInfo(stream, info);
  else
    ReadWmfInfo(stream, info, ScreenPixelsPerInchY());
  return info;
}

}  // namespace

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::Clear() {
  FHandle.reset();
  FBytes.clear();
  FEnhanced = true;
  FWidth = FHeight = 0;
}

void TMetafile::Assign(const TGraphic& source) {
  if (&source == this) return;
  const auto* metafile = dynamic_cast<const TMetafile*>(&source);
  if (!metafile) {
    TGraphic::Assign(source);
    return;
  }
  // The handle is copied before any member changes, so a failed copy throws with this metafile
  // unchanged.
  TEnhMetaFile copy;
  if (metafile->FHandle) {
    copy.reset(CopyEnhMetaFileW(metafile->FHandle.get(), nullptr));
    if (!copy) throw EOutOfResources(u"Cannot copy the metafile");
  }
  FHandle = std::move(copy);
  FBytes = metafile->FBytes;
  FEnhanced = metafile->FEnhanced;
  FWidth = metafile->FWidth;
  FHeight = metafile->FHeight;
  Changed();
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const {
  if (!FHandle) return;
  RECT r = ToRECT(rect);
  PlayEnhMetaFile(canvas.Handle(), FHandle.get(), &r);
}

void TMetafile::SetWidth(int value) {
  if (value == FWidth) return;
  FWidth = value;
  Changed();
}

void TMetafile::SetHeight(int value) {
  if (value == FHeight) return;
  FHeight = value;
  Changed();
}

void TMetafile::LoadFromStream(TStream& stream) {
  Clear();
  std::vector<uint8_t> bytes = ReadPictureBytes(stream);
  const bool placeable = bytes.size() >= 4 && Le32(bytes, 0) == 0x9AC6CDD7;
  try {
    if (placeable)
      LoadPlaceable(bytes);
    else
      LoadEnhanced(bytes);
  } catch (...) {
    Clear();
    throw;
  }
  FBytes = std::move(bytes);
  FEnhanced = !placeable;
  const TImageInfo info = HeaderInfo(FBytes, FEnhanced);
  FWidth = info.Width;
  FHeight = info.Height;
  Changed();
}

void TMetafile::LoadEnhanced(std::span<const uint8_t> bytes) {
  if (!IsPlayableEmf(bytes)) throw Invalid();
  // The header's nBytes at offset 48 is the length GDI reads, and IsPlayableEmf has already
  // checked it against the buffer.
  FHandle.reset(SetEnhMetaFileBits(Le32(bytes, 48), bytes.data()));
  if (!FHandle) throw Invalid();
}

void TMetafile::LoadPlaceable(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPlaceableHeaderSize) throw Invalid();
  // Box corners are signed 16-bit values, so left -100 and right 100 give a width of 200. A box
  // 1440 units wide at 1440 units per inch becomes MulDiv(1440, 2540, 1440) = 2540 hundredths of a
  // millimetre.
  const auto coord = [&](size_t at) { return static_cast<int>(static_cast<int16_t>(Le16(bytes, at))); };
  const int width = coord(10) - coord(6), height = coord(12) - coord(8);
  const int unitsPerInch = Le16(bytes, 14);
  std::span<const uint8_t> records = bytes.subspan(kPlaceableHeaderSize);
  // Zero units per inch would leave MulDiv without a divisor. Only the records after the 22-byte
  // header are checked and handed to GDI.
  if (unitsPerInch == 0 || width == 0 || height == 0 || !IsPlayableWmf(records)) throw Invalid();
  // The bounding box, in hundredths of a millimetre, becomes the picture's frame.
  METAFILEPICT picture{MM_ANISOTROPIC, MulDiv(width, 2540, unitsPerInch), MulDiv(height, 2540, unitsPerInch), nullptr};
  FHandle.reset(SetWinMetaFileBits(static_cast<UINT>(records.size()), records.data(), nullptr, &picture));
  if (!FHandle) throw Invalid();
}

void TMetafile::SaveToStream(TStream& stream) const {
  if (!FBytes.empty()) stream.WriteBuffer(FBytes.data(), static_cast<int32_t>(FBytes.size()));
}
