/*
 * Wraps a system image-list handle, either one it creates with 32-bit colour and masks or one it
 * is given, and destroys it only when owned. Every accessor answers for a null handle instead of
 * calling the system.
 */
#include "platform/ui/ImageList.h"

TCustomImageList::TCustomImageList(int width, int height)
    : FHandle(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 4, 4)), FOwned(true) {}

TCustomImageList::TCustomImageList(HIMAGELIST handle, bool owned) : FHandle(handle), FOwned(owned) {}

TCustomImageList::~TCustomImageList() {
  if (FOwned && FHandle) ImageList_Destroy(FHandle);
}

int TCustomImageList::Width() const {
  int cx = 0, cy = 0;
  // A null handle reports a size of 0 x 0.
  if (FHandle) ImageList_GetIconSize(FHandle, &cx, &cy);
  return cx;
}

int TCustomImageList::Height() const {
  int cx = 0, cy = 0;
  if (FHandle) ImageList_GetIconSize(FHandle, &cx, &cy);
  return cy;
}

int TCustomImageList::Count() const { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

int TCustomImageList::AddMasked(const TBitmap& image, TColor maskColor) {
  if (!FHandle || !image.Handle()) return -1;
  // Adding blackens the masked pixels of the bitmap given: hand over a copy.
  TBitmap copy;
  copy.Assign(image);
  return ImageList_AddMasked(FHandle, copy.Handle(), static_cast<COLORREF>(ColorToRGB(maskColor)));
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
  // A bad index or a null handle draws nothing and never reaches the system.
  if (!FHandle || index < 0 || index >= Count()) return;
  ImageList_Draw(FHandle, index, canvas.Handle(), x, y, ILD_TRANSPARENT);
}
