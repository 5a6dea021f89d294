#pragma once
// GIF files read through giflib into the colour indices of every frame, with each
// frame's palette and graphic control extension. Compositing and timing are done by
// the GIF picture class.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// How a frame is removed before the next one is drawn.
enum TGifDisposal {
  dmDefault = 0,     // none given: as dmKeep
  dmKeep = 1,         // the frame stays
  dmBackground = 2,   // its area becomes transparent
  dmPrevious = 3,     // the picture goes back to what it was before the frame
};

struct TGifColor {
  uint8_t R = 0, G = 0, B = 0;
};
// Always 256 entries; those a file's table lacks are black.
using TGifPalette = std::array<TGifColor, 256>;

struct TGifFrame {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TGifDisposal Disposal = dmDefault;
  int Delay = 0;              // hundredths of a second, as stored
  int TransparentIndex = -1;  // -1: no transparent colour
  std::shared_ptr<const TGifPalette> Palette;  // the frame's own table, else the global one
  std::vector<uint8_t> Indices;                // Width x Height, rows top-down (interlacing undone)

  bool HasTransparency() const { return TransparentIndex >= 0; }
  // The colour index at (x, y) of the image (not of the frame); -1 outside the frame.
  int IndexAt(int x, int y) const;
};

struct TGifData {
  int Width = 0;  // logical screen
  int Height = 0;
  std::vector<TGifFrame> Frames;  // at least one

  bool HasTransparency() const;
};

// Decodes a whole GIF file. A damaged or truncated file, one without frames or colour
// table, or one whose screen or frames exceed the bitmap bound raises EInvalidGraphic
// (with giflib's message where giflib found the fault) or EOutOfResources. A file that
// only lacks its trailer is accepted. The screen is sized by TGifScreenFit, as the
// header reader sizes it; a screen it refuses raises EInvalidGraphic.
TGifData DecodeGif(std::span<const uint8_t> bytes);
