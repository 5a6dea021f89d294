#pragma once
// The picture class of cursor and icon files: every directory entry becomes an icon of
// its own, and one of them is shown.
#include "QdUnits/image/QdIconList.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Stream.h"

class TQdCurIco : public TGraphic {
 public:
  TQdCurIco();
  ~TQdCurIco() override;

  // From another TQdCurIco: a copy, without a change notification; on failure this
  // picture is left cleared.
  void Assign(const TGraphic& ASource) override;
  // An icon gets the entry shown, a bitmap the entry as a PNG image.
  bool AssignTo(TGraphic& ADest) const override;
  // The entry shown, through a PNG image into the whole rectangle (reduced first when
  // the rectangle is narrower than the entry).
  void Draw(TCanvas& ACanvas, const TRect& ARect) const override;

  bool Empty() const override { return FIcons.Count() == 0; }
  // Of the entry shown; -1 when empty.
  int Width() const override;
  int Height() const override;
  // Raise EInvalidGraphicOperation: an icon keeps its size.
  void SetWidth(int AValue) override;
  void SetHeight(int AValue) override;
  bool Transparent() const override { return true; }
  void SetTransparent(bool) override {}

  // The file from the stream's position to its end (a stream at its end: the whole
  // stream). A directory type of 3 or more, or a directory or image outside the bytes,
  // raises EReadError "TQdCurIco cannot read stream."; an image the icon or PNG class
  // cannot read raises that class's error.
  void LoadFromStream(TStream& AStream) override;
  // The bytes as loaded, a cursor's directory type included.
  void SaveToStream(TStream& AStream) const override;
  void LoadFromClipboardFormat(UINT AFormat, HANDLE AData, HPALETTE APalette) override;
  void SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) const override;

  void Clear();
  // Shows entry AIndex (limited to the last; -1 or below: none) and announces a change.
  void SetIconIndex(int AIndex);
  int IconIndex() const { return FIconIndex; }
  // Shows the entry that best fits ASize pixels.
  void SelectIconBySize(int ASize);
  // The entry shown, reduced when ARate is below 1.
  void GetScaledIcon(TIcon& AIcon, double ARate) const;
  // The entry shown as an icon file, at the stream's position; nothing when empty.
  void SaveCurrentIcon(TStream& AStream) const;
  // The directory type read (0, 1 or 2); -1 when nothing was read.
  int ResourceType() const { return FResourceType; }

 private:
  void ReadCurIco();
  int DefaultIconIndex() const;
  std::vector<int> IconWidths() const;

  TMemoryStream FStream;  // a cursor's directory type reads 1 here
  TQdIconList FIcons;
  TIcon FIcon;
  int FIconIndex = -1;
  int FSystemCursorWidth = 0;
  int FSystemIconWidth = 0;
  int FResourceType = -1;
};

// Start-up and shut-down of the unit: TQdCurIco in the picture registry for "cur" (and
// the cursor and icon formats).
void RegisterQdCurIco();
void UnregisterQdCurIco();
