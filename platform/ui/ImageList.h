#pragma once
// A list of equally sized images with masks, drawn by index: over a system image list
// (such as the shell's shared list of small icons, which nobody may destroy) or over one
// made here.
#include <windows.h>
#include <commctrl.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

class TCustomImageList {
 public:
  // Entries width x height, with masks; the list is owned.
  TCustomImageList(int width, int height);
  // Wraps an existing list; destroyed at the end only when owned.
  TCustomImageList(HIMAGELIST handle, bool owned);
  ~TCustomImageList();
  TCustomImageList(const TCustomImageList&) = delete;
  TCustomImageList& operator=(const TCustomImageList&) = delete;

  HIMAGELIST Handle() const { return FHandle; }
  int Width() const;
  int Height() const;
  int Count() const;

  // Appends the bitmap, its pixels of maskColor transparent; returns the new index, -1
  // when it failed.
  int AddMasked(const TBitmap& image, TColor maskColor);
  // Draws entry index with its mask at (x, y); an index outside the list draws nothing.
  void Draw(TCanvas& canvas, int x, int y, int index) const;

 private:
  HIMAGELIST FHandle = nullptr;
  bool FOwned = false;
};
