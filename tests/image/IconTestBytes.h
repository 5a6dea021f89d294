#pragma once
// Byte builders for cursor, icon and animated-cursor fixtures made in code.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tests/image/ImageTestBytes.h"

// Colours as 0xAARRGGBB.
using TArgbAt = std::function<uint32_t(int x, int y)>;
using TMaskAt = std::function<bool(int x, int y)>;

// A DIB icon image of 24 or 32 bits per pixel: colours, then the AND mask (set where
// maskAt says so; nowhere without it). Rows bottom-up, as icon files keep them.
inline std::vector<uint8_t> IconImage(int w, int h, int bpp, const TArgbAt& argbAt, const TMaskAt& maskAt = {}) {
  const int colorStride = (w * bpp + 31) / 32 * 4, maskStride = (w + 31) / 32 * 4;
  TByteWriter out;
  out.Le32(40).Le32(w).Le32(h * 2).Le16(1).Le16(bpp).Le32(0);
  out.Le32(static_cast<uint32_t>((colorStride + maskStride) * h)).Le32(0).Le32(0).Le32(0).Le32(0);
  for (int y = h - 1; y >= 0; --y) {
    const size_t start = out.Size();
    for (int x = 0; x < w; ++x) {
      const uint32_t c = argbAt(x, y);
      out.U8(c & 0xFF).U8((c >> 8) & 0xFF).U8((c >> 16) & 0xFF);
      if (bpp == 32) out.U8(c >> 24);
    }
    out.PadTo(start + colorStride);
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride);
    for (int x = 0; x < w; ++x)
      if (maskAt && maskAt(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.Raw(row);
  }
  return out.Bytes;
}

// A one-colour opaque 32-bit icon image.
inline std::vector<uint8_t> SolidIconImage(int size, uint32_t rgb) {
  return IconImage(size, size, 32, [rgb](int, int) { return 0xFF000000u | rgb; });
}

struct TIcoEntry {
  std::vector<uint8_t> Image;
  uint8_t Width = 0;  // 0 for 256
  uint8_t Height = 0;
  uint16_t PlanesOrHotX = 1;
  uint16_t BitCountOrHotY = 32;
};

// An icon or cursor file: directory, then the images in entry order.
inline std::vector<uint8_t> IcoFile(uint16_t type, const std::vector<TIcoEntry>& entries) {
  TByteWriter w;
  w.Le16(0).Le16(type).Le16(static_cast<uint16_t>(entries.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const TIcoEntry& e : entries) {
    w.U8(e.Width).U8(e.Height).U8(0).U8(0).Le16(e.PlanesOrHotX).Le16(e.BitCountOrHotY);
    w.Le32(static_cast<uint32_t>(e.Image.size())).Le32(offset);
    offset += static_cast<uint32_t>(e.Image.size());
  }
  for (const TIcoEntry& e : entries) w.Raw(e.Image);
  return w.Bytes;
}

inline TIcoEntry SolidEntry(int size, uint32_t rgb) {
  const uint8_t b = static_cast<uint8_t>(size >= 256 ? 0 : size);
  return TIcoEntry{SolidIconImage(size, rgb), b, b};
}

// A RIFF chunk: identifier, size, payload (no pad byte).
inline std::vector<uint8_t> RiffChunk(std::string_view id, const std::vector<uint8_t>& payload) {
  TByteWriter w;
  w.Str(id).Le32(static_cast<uint32_t>(payload.size())).Raw(payload);
  return w.Bytes;
}

// A RIFF chunk as the format wants it: a pad byte after an odd size.
inline std::vector<uint8_t> PaddedRiffChunk(std::string_view id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> chunk = RiffChunk(id, payload);
  if (payload.size() % 2 != 0) chunk.push_back(0);
  return chunk;
}

inline std::vector<uint8_t> AnihChunk(uint32_t frames, uint32_t dispRate) {
  TByteWriter w;
  w.Le32(36).Le32(frames).Le32(frames).Le32(0).Le32(0).Le32(0).Le32(0).Le32(dispRate).Le32(1);
  return RiffChunk("anih", w.Bytes);
}

inline std::vector<uint8_t> ValuesChunk(std::string_view id, const std::vector<uint32_t>& values) {
  TByteWriter w;
  for (uint32_t v : values) w.Le32(v);
  return RiffChunk(id, w.Bytes);
}

inline std::vector<uint8_t> FrameList(const std::vector<std::vector<uint8_t>>& frames) {
  TByteWriter w;
  w.Str("fram");
  for (const auto& f : frames) w.Raw(RiffChunk("icon", f));
  return RiffChunk("LIST", w.Bytes);
}

inline std::vector<uint8_t> PaddedFrameList(const std::vector<std::vector<uint8_t>>& frames) {
  TByteWriter w;
  w.Str("fram");
  for (const auto& f : frames) w.Raw(PaddedRiffChunk("icon", f));
  return PaddedRiffChunk("LIST", w.Bytes);
}

// "RIFF", size, form type, then the chunks.
inline std::vector<uint8_t> RiffFile(std::string_view form, const std::vector<std::vector<uint8_t>>& chunks) {
  TByteWriter body;
  body.Str(form);
  for (const auto& c : chunks) body.Raw(c);
  TByteWriter w;
  w.Str("RIFF").Le32(static_cast<uint32_t>(body.Size())).Raw(body.Bytes);
  return w.Bytes;
}
