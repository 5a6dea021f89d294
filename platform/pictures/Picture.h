#pragma once
// A holder of one picture of any registered class, as the image view and its image
// child keep them.
#include <functional>
#include <memory>

#include "platform/pictures/ImageHeaders.h"
#include "platform/graphics/Graphics.h"

class TBitmap;
class TStream;

class TPicture {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // nullptr when empty.
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Holds a copy of graphic: a new picture of its class (which must be registered,
  // else EInvalidGraphic) assigned from it. nullptr empties the holder.
  void SetGraphic(const TGraphic* graphic);
  void Assign(const TPicture& source) { SetGraphic(source.Graphic()); }
  // Holds graphic itself, without a copy, shared with whoever else keeps it (a view
  // showing its one full-size bitmap). Its OnChange belongs to this holder meanwhile.
  void Share(std::shared_ptr<TGraphic> graphic);
  // The held bitmap; a holder without one gets an empty bitmap first.
  TBitmap& Bitmap();
  // Decodes the stream from its start with the class registered for format. On failure
  // the holder is empty and the exception passes on.
  void LoadFromStream(TStream& stream, ImageFormatCode format);

  bool Empty() const { return !FGraphic || FGraphic->Empty(); }
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // Fired when the held picture is replaced or reports a change of its own.
  std::function<void(TPicture&)> OnChange;

 private:
  void Take(std::shared_ptr<TGraphic> graphic);
  void Changed();

  std::shared_ptr<TGraphic> FGraphic;
};
