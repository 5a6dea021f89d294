/*
 * Holds one shared graphic and forwards its change notifications as the holder's own OnChange.
 * Replacements go through Take, which unhooks the old graphic's OnChange, hooks the new one to
 * this holder and fires Changed.
 */
#include "platform/pictures/Picture.h"

#include "platform/graphics/Bitmap.h"
#include "platform/pictures/PictureRegistry.h"
#include "platform/base/Stream.h"

TPicture::TPicture() = default;
TPicture::~TPicture() {
  if (FGraphic) FGraphic->OnChange = nullptr;  // a shared graphic outlives this holder
}

void TPicture::Changed() {
  if (OnChange) OnChange(*this);
}

void TPicture::Take(std::shared_ptr<TGraphic> graphic) {
  if (FGraphic) FGraphic->OnChange = nullptr;
  if (graphic) graphic->OnChange = [this](TGraphic&) { Changed(); };
  FGraphic = std::move(graphic);
  Changed();
}

void TPicture::Share(std::shared_ptr<TGraphic> graphic) {
  if (graphic == FGraphic) return;
  Take(std::move(graphic));
}

void TPicture::SetGraphic(const TGraphic* graphic) {
  if (graphic == FGraphic.get()) return;
  if (!graphic) {
    Take(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy = PictureRegistry().CreateLike(*graphic);
  copy->Assign(*graphic);
  Take(std::move(copy));
}

TBitmap& TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) return *bitmap;
  auto bitmap = std::make_unique<TBitmap>();
  TBitmap& result = *bitmap;
  Take(std::move(bitmap));
  return result;
}

void TPicture::LoadFromStream(TStream& stream, ImageFormatCode format) {
  // The class is created before the old picture is dropped, so an unregistered format throws and
  // leaves the holder untouched. Once loading starts, a failure leaves the holder empty.
  std::unique_ptr<TGraphic> graphic = PictureRegistry().CreateByFormat(format);
  if (FGraphic) FGraphic->OnChange = nullptr;
  FGraphic.reset();
  try {
    stream.SetPosition(0);
    graphic->LoadFromStream(stream);
  } catch (...) {
    Take(nullptr);
    throw;
  }
  Take(std::move(graphic));
}
