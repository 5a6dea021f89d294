/*
 * Keeps an icon as the bytes of its icon file plus its size. TIcon does all the parsing: when a
 * stream is loaded (by way of Assign) and again each time the icon is drawn, when a temporary
 * TIcon is rebuilt from the bytes.
 */
#include "QdUnits/image/QdItemIcon.h"

#include "platform/base/Stream.h"

void TQdItemIcon::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* item = dynamic_cast<const TQdItemIcon*>(&source)) {
    FFile = item->FFile;
    FWidth = item->FWidth;
    FHeight = item->FHeight;
  } else if (const auto* icon = dynamic_cast<const TIcon*>(&source)) {
    TMemoryStream stream;
    icon->SaveToStream(stream);
    FFile = stream.TakeBytes();
    // An icon that saved no bytes counts as empty, so its size is 0 x 0 as well, which keeps Empty
    // and the size in step.
    FWidth = FFile.empty() ? 0 : icon->Width();
    FHeight = FFile.empty() ? 0 : icon->Height();
  } else {
    TGraphic::Assign(source);
    return;
  }
  Changed();
}

void TQdItemIcon::Clear() {
  if (Empty()) return;
  FFile.clear();
  FWidth = FHeight = 0;
  Changed();
}

void TQdItemIcon::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  TIcon icon;
  TMemoryStream stream;
  stream.LoadFromBytes(FFile.data(), FFile.size());
  icon.LoadFromStream(stream);
  icon.Draw(canvas, rect);
}

void TQdItemIcon::SetWidth(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }
void TQdItemIcon::SetHeight(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }

void TQdItemIcon::LoadFromStream(TStream& stream) {
  TIcon icon;
  icon.LoadFromStream(stream);
  Assign(icon);
}

void TQdItemIcon::SaveToStream(TStream& stream) const {
  if (!Empty()) stream.WriteBuffer(FFile.data(), static_cast<int32_t>(FFile.size()));
}
