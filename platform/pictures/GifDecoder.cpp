#include "platform/pictures/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/base/String.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/pictures/ImageHeaders.h"
#include "platform/pictures/PictureData.h"

namespace {

// Colour indices of all frames together stay below this many bytes.
constexpr int64_t kMaxIndexBytes = int64_t(1) << 28;
// What one frame costs besides its indices, counted against the same bound.
constexpr int64_t kFrameOverhead = 256;
// The most colour indices one byte of LZW data can give: a code of b bits (at most 12)
// stands for a string of at most 2^b indices.
constexpr size_t kMaxLzwExpansion = 4096 * 8 / 12 + 1;

struct TMemorySource {
  std::span<const uint8_t> Bytes;
  size_t Position = 0;
};

int ReadSource(GifFileType* gif, GifByteType* buffer, int count) {
  auto* source = static_cast<TMemorySource*>(gif->UserData);
  size_t n = std::min<size_t>(std::max(count, 0), source->Bytes.size() - source->Position);
  std::memcpy(buffer, source->Bytes.data() + source->Position, n);
  source->Position += n;
  return static_cast<int>(n);
}

struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

EInvalidGraphic GifError(int code) {
  const char* text = GifErrorString(code);
  return text ? EInvalidGraphic(FromUtf8(text)) : EInvalidGraphic(kSInvalidImage);
}

std::shared_ptr<const TGifPalette> MakePalette(const ColorMapObject* map) {
  if (!map || !map->Colors) return nullptr;
  auto palette = std::make_shared<TGifPalette>();
  const int count = std::clamp(map->ColorCount, 0, 256);
  for (int i = 0; i < count; ++i) (*palette)[i] = TGifColor{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
  return palette;
}

// The rows of an interlaced frame in the order they are stored: four passes.
std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> order;
  order.reserve(height);
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

// The screen as the image view's header reader sizes it too: 0 x 0 when refused.
void FitScreenToFrames(TGifData& AData) {
  TGifScreenFit fit(AData.Width, AData.Height);
  for (const TGifFrame& frame : AData.Frames) fit.AddFrame(frame.Left, frame.Top, frame.Width, frame.Height);
  const TSize shown = fit.Shown();
  AData.Width = shown.cx;
  AData.Height = shown.cy;
}

class TGifReader {
 public:
  explicit TGifReader(std::span<const uint8_t> bytes) : FSource{bytes} {
    int error = 0;
    FGif.reset(DGifOpen(&FSource, ReadSource, &error));
    if (!FGif) throw GifError(error);
  }

  TGifData Read() {
    TGifData data;
    data.Width = FGif->SWidth;
    data.Height = FGif->SHeight;
    FGlobalPalette = MakePalette(FGif->SColorMap);
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(FGif.get(), &type) == GIF_ERROR) {
        // Some writers leave out the trailer; a file cut off inside a record is damaged.
        if (FGif->Error == D_GIF_ERR_READ_FAILED && !data.Frames.empty() && FSource.Position == FSource.Bytes.size())
          break;
        throw GifError(FGif->Error);
      }
      if (type == TERMINATE_RECORD_TYPE) break;
      if (type == EXTENSION_RECORD_TYPE)
        ReadExtension();
      else
        data.Frames.push_back(ReadFrame());
    }
    if (data.Frames.empty()) throw EInvalidGraphic(kSInvalidImage);
    // Fit first: a damaged size may be beyond the bound that the picture is within. A
    // screen refused as damaged is 0 x 0 and raises EInvalidGraphic here.
    FitScreenToFrames(data);
    CheckPictureSize(data.Width, data.Height);
    return data;
  }

 private:
  void ReadExtension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(FGif.get(), &code, &block) == GIF_ERROR) throw GifError(FGif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      DGifExtensionToGCB(block[0], block + 1, &FControl);
      FHasControl = true;
    }
    while (block) {
      if (DGifGetExtensionNext(FGif.get(), &block) == GIF_ERROR) throw GifError(FGif->Error);
    }
  }

  TGifFrame ReadFrame() {
    if (DGifGetImageHeader(FGif.get()) == GIF_ERROR) throw GifError(FGif->Error);
    const GifImageDesc& desc = FGif->Image;
    TGifFrame frame;
    frame.Left = desc.Left;
    frame.Top = desc.Top;
    frame.Width = desc.Width;
    frame.Height = desc.Height;
    CheckPictureSize(frame.Width, frame.Height);
    FIndexBytes += int64_t(frame.Width) * frame.Height + kFrameOverhead;
    if (FIndexBytes > kMaxIndexBytes) throw EOutOfResources(u"GIF animation too large");
    frame.Palette = desc.ColorMap ? MakePalette(desc.ColorMap) : FGlobalPalette;
    if (!frame.Palette) throw EInvalidGraphic(kSInvalidImage);
    if (FHasControl) {
      frame.Disposal = static_cast<TGifDisposal>(std::clamp(FControl.DisposalMode, 0, 3));
      frame.Delay = FControl.DelayTime;
      frame.TransparentIndex = FControl.TransparentColor;
    }
    FHasControl = false;  // a control extension belongs to the next frame only

    // Rows are kept in the order they arrive. Room for them is taken at once (growing
    // would copy them several times over), but never more than the rest of the file can
    // hold, so that memory follows the data the file really has rather than the size its
    // header claims.
    std::vector<uint8_t> rows;
    const size_t width = static_cast<size_t>(frame.Width);
    const size_t rest = FSource.Bytes.size() - FSource.Position;
    rows.reserve(std::min(width * static_cast<size_t>(frame.Height), rest * kMaxLzwExpansion));
    for (int y = 0; y < frame.Height; ++y) {
      rows.resize(rows.size() + width);
      if (DGifGetLine(FGif.get(), rows.data() + rows.size() - width, frame.Width) == GIF_ERROR)
        throw GifError(FGif->Error);
    }
    if (!desc.Interlace) {
      frame.Indices = std::move(rows);
      return frame;
    }
    frame.Indices.resize(rows.size());
    const std::vector<int> order = InterlacedRowOrder(frame.Height);
    for (size_t i = 0; i < order.size(); ++i)
      std::memcpy(frame.Indices.data() + static_cast<size_t>(order[i]) * width, rows.data() + i * width, width);
    return frame;
  }

  TMemorySource FSource;
  std::unique_ptr<GifFileType, TGifCloser> FGif;
  std::shared_ptr<const TGifPalette> FGlobalPalette;
  GraphicsControlBlock FControl{};
  bool FHasControl = false;
  int64_t FIndexBytes = 0;
};

}  // namespace

int TGifFrame::IndexAt(int x, int y) const {
  x -= Left;
  y -= Top;
  if (x < 0 || y < 0 || x >= Width || y >= Height) return -1;
  return Indices[static_cast<size_t>(y) * Width + x];
}

bool TGifData::HasTransparency() const {
  return std::any_of(Frames.begin(), Frames.end(), [](const TGifFrame& f) { return f.HasTransparency(); });
}

TGifData DecodeGif(std::span<const uint8_t> bytes) { return TGifReader(bytes).Read(); }
