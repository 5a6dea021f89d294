#pragma once
// Icons (a Windows icon handle with the icon file it was loaded from) and the owning
// list of icons that the cursor/icon and animated-cursor pictures keep.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/base/ObjectList.h"

struct TIconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using TIconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, TIconDeleter>;

// The pixels of an icon handle, rows top-down.
struct TIconPixels {
  int Width = 0;
  int Height = 0;
  int ColorBitCount = 0;      // of the colour bitmap; 1 for a monochrome icon
  std::vector<uint8_t> Bgra;  // blue, green, red, alpha (alpha 0 below 32 bits)
  std::vector<uint8_t> Mask;  // one byte a pixel: 1 where the AND mask is set
};

// Raises EInvalidGraphic when the handle gives no pixels.
TIconPixels ReadIconPixels(HICON icon);

// An icon from 32-bit rows (blue, green, red, alpha, not premultiplied; top-down). The
// AND mask is set exactly where alpha is 0. Raises EOutOfResources.
TIconHandle CreateIconFromBgra(int width, int height, const uint8_t* bgra);

class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;

  // From another icon: the same image (shared, never changed). Other sources are asked
  // to assign themselves.
  void Assign(const TGraphic& source) override;
  void Clear();

  // Stretched to the rectangle (DrawIconEx, DI_NORMAL).
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return !FImage; }
  int Width() const override;
  int Height() const override;
  // An icon keeps its size: these raise EInvalidGraphicOperation.
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  bool Transparent() const override { return true; }
  void SetTransparent(bool) override {}

  // An icon file (directory type 0 or 1) from the stream's position to its end; shows
  // the image of the system icon width, else the first. A file the bytes do not hold
  // whole, or an image Windows refuses, raises EInvalidGraphic.
  void LoadFromStream(TStream& stream) override;
  // The file as loaded; for an icon made from a handle, a one-image file of its 32-bit
  // colours and mask. Nothing when empty.
  void SaveToStream(TStream& stream) const override;
  // Icons have no clipboard form: both raise EInvalidGraphicOperation.
  void LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE palette) override;
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const override;

  HICON Handle() const;
  // Takes the handle over (nullptr empties the icon).
  void SetHandle(TIconHandle handle);

 private:
  struct TImage;
  std::shared_ptr<const TImage> FImage;
};

// One icon of a list.
class TQdIconItem {
 public:
  TIcon Icon;
};

class TQdIconList : public TObjectList<TQdIconItem> {
 public:
  // Appends a copy of every item of ASource, in order; this list is not cleared first.
  void Assign(const TQdIconList& ASource);
  // Index of the first item whose icon is AWidth wide; -1 when none is.
  int IndexOfWidth(int AWidth) const;
};
