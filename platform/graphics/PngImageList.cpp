/*
 * Holds owned PNG images with their background colours, checks every index through At, and draws
 * an image over its background.
 */
#include "platform/graphics/PngImageList.h"

#include "platform/base/Exception.h"
#include "platform/base/Format.h"

int TPngImageList::Add(std::unique_ptr<TPngImage> png, TColor background) {
  FItems.push_back(Item{std::move(png), background});
  return Count() - 1;
}

const TPngImageList::Item& TPngImageList::At(int index) const {
  // Every accessor goes through this check, which raises EListError outside 0..Count-1.
  if (index < 0 || index >= Count()) throw EListError(Format(kSListIndexError, {index}));
  return FItems[static_cast<size_t>(index)];
}

TPngImage& TPngImageList::PngImage(int index) const { return *At(index).Png; }

TColor TPngImageList::Background(int index) const { return At(index).Background; }

void TPngImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
  const Item& item = At(index);
  const TRect rect{x, y, x + item.Png->Width(), y + item.Png->Height()};
  // A background other than clNone is filled over the image's rectangle first, so its transparent
  // pixels show that colour.
  if (item.Background != clNone) {
    canvas.Brush().SetColor(item.Background);
    canvas.FillRect(rect);
  }
  item.Png->Draw(canvas, rect);
}
