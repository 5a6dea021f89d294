#pragma once
// An owning list of PNG images of one sheet (button glyphs), each with the background
// colour it was added with (clNone: blended by its own transparency).
#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/PngImage.h"

class TCanvas;

class TPngImageList {
 public:
  // Takes the image; returns its index.
  int Add(std::unique_ptr<TPngImage> png, TColor background = clNone);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..Count-1.
  TPngImage& PngImage(int index) const;
  TColor Background(int index) const;
  void Clear() { FItems.clear(); }
  // Draws image index at (x, y) in its own size, over its background when it has one.
  void Draw(TCanvas& canvas, int x, int y, int index) const;

 private:
  struct Item {
    std::unique_ptr<TPngImage> Png;
    TColor Background;
  };
  const Item& At(int index) const;
  std::vector<Item> FItems;
};
