#pragma once
// The icon of a file item (.ani, .cur, .ico files) kept as its icon file in plain memory:
// a list may hold thousands, and an icon handle holds GDI bitmaps. The handle is made
// only for the moment the icon is drawn.
#include <cstdint>
#include <vector>

#include "QdUnits/image/QdIconList.h"
#include "platform/graphics/Graphics.h"

class TQdItemIcon : public TGraphic {
 public:
  // From a TIcon (its icon file, as TIcon::SaveToStream writes it) or another item icon.
  void Assign(const TGraphic& source) override;
  void Clear();
  // Stretched to the rectangle, as TIcon draws.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return FFile.empty(); }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // An icon keeps its size: these raise EInvalidGraphicOperation.
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  bool Transparent() const override { return true; }
  void SetTransparent(bool) override {}

  // An icon file, checked as TIcon loads it (EInvalidGraphic when refused).
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

 private:
  std::vector<uint8_t> FFile;
  int FWidth = 0;
  int FHeight = 0;
};
