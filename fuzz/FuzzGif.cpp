// libFuzzer target: a GIF file sized by the image view's header reader and decoded
// through giflib, which must agree on the size; then every frame composited over the
// ones before it, each removed by its own disposal, round to the first frame again. The
// first frame's rows on a background and in parts agree with its whole rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/pictures/GifCompositor.h"
#include "platform/pictures/GifDecoder.h"
#include "platform/pictures/ImageHeaders.h"
#include "fuzz/FuzzCheck.h"

namespace {

// Screens above this are decoded but not composited: their pixels alone would pass the
// fuzzer's allocation limit, and the drawing does not depend on the size.
constexpr int64_t kMaxCompositedPixels = int64_t(1) << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  TImageInfo info;
  ReadGifInfo(stream, info);
  CutDamagedGifScreen(stream, info);

  std::shared_ptr<TGifData> data;
  try {
    data = std::make_shared<TGifData>(DecodeGif(std::span<const uint8_t>(Data, Size)));
  } catch (const Exception&) {
    return 0;
  }
  CHECK(data->Width > 0 && data->Height > 0 && !data->Frames.empty());
  // The image view checks the header's size before it decodes, and shows the decoded one.
  CHECK(info.Width == data->Width && info.Height == data->Height);
  for (const TGifFrame& frame : data->Frames) {
    CHECK(frame.Palette != nullptr);
    CHECK(frame.Indices.size() == static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height));
    CHECK(frame.Disposal >= dmDefault && frame.Disposal <= dmPrevious);
    CHECK(frame.TransparentIndex >= -1 && frame.TransparentIndex <= 255);
  }
  data->HasTransparency();
  if (int64_t{data->Width} * data->Height > kMaxCompositedPixels) return 0;

  TGifCompositor compositor(data);
  const size_t width = static_cast<size_t>(data->Width);
  // The first frame as its rows come straight from its indices, and as it is composited
  // on the screen when the animation comes round to it again: the same pixels.
  std::vector<uint32_t> first(width * static_cast<size_t>(data->Height)), row(width);
  for (int y = 0; y < data->Height; ++y) compositor.Row(y, 0, data->Width, first.data() + y * width);
  // The same rows on an opaque background, 3 bytes a pixel, and any part of a row: the
  // pixels of the whole row.
  const uint32_t back = 0x123456;
  const TGifFrameColours onBack(data->Frames[0], back), clear(data->Frames[0], 0);
  std::vector<uint8_t> bgr(width * 3);
  for (int y = 0; y < data->Height; ++y) {
    const uint32_t* whole = first.data() + y * width;
    FirstGifFrameRowBgr(*data, onBack, y, 0, data->Width, bgr.data());
    for (size_t x = 0; x < width; ++x) {
      const uint32_t pixel = whole[x] >> 24 ? whole[x] : back;
      for (int c = 0; c < 3; ++c) CHECK(bgr[x * 3 + c] == (pixel >> (8 * c) & 0xFF));
    }
    const int left = (y * 7) % data->Width, count = (data->Width - left) / 2;
    FirstGifFrameRow(*data, clear, y, left, count, row.data());
    CHECK(std::equal(row.begin(), row.begin() + count, whole + left));
  }
  const int frames = static_cast<int>(data->Frames.size());
  for (int i = 0; i <= frames; ++i) {
    CHECK(compositor.Frame() == i % frames);
    for (int y = 0; y < data->Height; ++y) {
      compositor.Row(y, 0, data->Width, row.data());
      if (i == frames) CHECK(std::equal(row.begin(), row.end(), first.begin() + y * width));
    }
    compositor.Advance();
  }
  return 0;
}
