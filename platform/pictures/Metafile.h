#pragma once
// Enhanced metafiles (EMF) and placeable Windows metafiles (WMF), played through GDI.
// A WMF is turned into an enhanced metafile when loaded. The size in pixels is the
// one the file's header gives (the image-format header readers compute it).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/graphics/Graphics.h"

class TMetafile : public TGraphic {
 public:
  TMetafile();
  ~TMetafile() override;

  // From another metafile: a copy.
  void Assign(const TGraphic& source) override;
  // Plays the metafile stretched to the rectangle.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return !FHandle; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // The size it is drawn at by Canvas.Draw.
  void SetWidth(int value) override;
  void SetHeight(int value) override;

  // The rest of the stream: an EMF or a placeable WMF whose records lie within the file
  // and end with an end record, and that GDI can play without reading outside its
  // records (see MetafileCheck); anything else raises EInvalidGraphic and leaves the
  // metafile empty.
  void LoadFromStream(TStream& stream) override;
  // The file as it was loaded.
  void SaveToStream(TStream& stream) const override;

  // The file was an EMF (not a WMF).
  bool Enhanced() const { return FEnhanced; }
  HENHMETAFILE Handle() const { return FHandle.get(); }

 private:
  struct TEnhMetaFileDeleter {
    void operator()(HENHMETAFILE handle) const { DeleteEnhMetaFile(handle); }
  };
  using TEnhMetaFile = std::unique_ptr<std::remove_pointer_t<HENHMETAFILE>, TEnhMetaFileDeleter>;

  void Clear();
  void LoadEnhanced(std::span<const uint8_t> bytes);
  void LoadPlaceable(std::span<const uint8_t> bytes);

  TEnhMetaFile FHandle;
  std::vector<uint8_t> FBytes;
  bool FEnhanced = true;
  int FWidth = 0;
  int FHeight = 0;
};
