#pragma once
// The picture the list panel shows for one file: a square thumbnail (or the file's
// system icon), or in icon mode an icon for cursors and icons and else the index of the
// file's icon in a system image list. A worker thread loads one file, then the GUI
// thread draws what was loaded; the two never overlap, so no lock is needed.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>

#include "QdUnits/image/QdAni.h"
#include "QdUnits/image/QdCurIco.h"
#include "QdUnits/image/QdIconList.h"
#include "platform/base/String.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/Graphics.h"
#include "platform/pictures/ImageHeaders.h"

class TPngInflatedData;

// What the thumbnailer asks of the shell; tests put a fake in its place.
class IQdThumbnailShell {
 public:
  virtual ~IQdThumbnailShell() = default;
  // The shell makes thumbnails of the common raster formats (Windows 6.0 and later).
  virtual bool HasThumbnailFactory() const = 0;
  // The shell's thumbnail of the file, never an icon, within ASize; the caller owns and
  // deletes the bitmap. Needs COM on the calling thread.
  virtual HRESULT GetImage(const String& AFileName, SIZE ASize, HBITMAP& ABitmap) = 0;
};

// The running Windows and its shell item image factory.
std::unique_ptr<IQdThumbnailShell> CreateSystemThumbnailShell();

class TQdThumbnailer {
 public:
  // Without a shell, the system's.
  explicit TQdThumbnailer(std::unique_ptr<IQdThumbnailShell> AShell = nullptr);
  ~TQdThumbnailer();
  TQdThumbnailer(const TQdThumbnailer&) = delete;
  TQdThumbnailer& operator=(const TQdThumbnailer&) = delete;

  int Size() const { return FSize; }
  // Kept within 16..320.
  void SetSize(int AValue);
  int IconSize() const { return FIconSize; }
  // 16, 32, 48 or 256 (else 48), not above the cell edge while a smaller one is allowed.
  void SetIconSize(int AValue);

  // Worker thread. Never raises for a file that cannot be opened, is empty, is no image
  // or fails the broken-image check; a decoder's exception passes on (IsFailed is set).
  void LoadThumbnail(const String& AFileName);
  // Worker thread. Raises when the file cannot be opened or its picture fails.
  void LoadIcon(const String& AFileName);
  // GUI thread: the cell of Size x Size at (0, 0) from what LoadThumbnail left.
  void DrawThumbnail(TCanvas& ACanvas) const;
  // GUI thread: 0 with the icon of what LoadIcon left in AIcon, or the system icon
  // index with AIcon untouched.
  int GetThumbnailIcon(TIcon& AIcon) const;

  // What the last load found.
  int64_t FileSize = 0;
  ImageFormatCode ImageFormat = ifUnknown;
  bool IsFailed = false;
  int IconIndex = -1;

  TColor BackgroundColor = static_cast<TColor>(0xF0FBFF);
  bool ShowFrame = true;
  TColor FrameTopColor = static_cast<TColor>(0x0B86B8);
  TColor FrameBottomColor = static_cast<TColor>(0x0B86B8);
  int FrameWidth = 2;
  TColor BrokenMarkColor = static_cast<TColor>(0x0000FF);

  // The shell's shared lists of 16, 32, 48 and 256-pixel icons (never destroyed here);
  // 0 where the shell has none.
  HIMAGELIST SmallSysImageList = nullptr;
  HIMAGELIST LargeSysImageList = nullptr;
  HIMAGELIST ExtraLargeSysImageList = nullptr;
  HIMAGELIST JumboSysImageList = nullptr;
  HIMAGELIST CurrentSysImageList() const { return FCurrentSysImageList; }

  // Screen dots per inch / 96, taken at creation.
  double DpiFactor = 1.0;

  // The picture LoadThumbnail left, already at the size it is drawn at.
  const TBitmap& Picture() const { return FPicture; }
  // Where DrawThumbnail puts it in the cell.
  TRect PictureRect() const;

 private:
  void InitSysImageLists();
  void ResetState();
  int IconIndexOf(const String& AFileName);
  int InnerEdge() const;
  class TRowTaker;
  void DecodeThumbnail(TStream& AStream, const String& AFileName);
  // A PNG checked for damage while it is decoded, its image data inflated once; false when
  // it needs the usual steps.
  bool CheckAndDecodePng(TStream& AStream);
  // A PNG of the usual gamma, not interlaced, decoded into the rows of a taker, which is
  // made once the size is known; null (and no taker) for any other PNG.
  std::unique_ptr<TRowTaker> DecodePngBanded(TStream& AStream, TPngInflatedData* AInflated);
  bool ShellThumbnail(const String& AFileName);
  // FPicture := AGraphic reduced to fit the inner edge, on the background; the target
  // size comes from AImageSize when the graphic is already a reduced copy.
  void TakePicture(const TGraphic& AGraphic);
  void TakePicture(const TGraphic& AGraphic, TSize AImageSize);
  // FPicture := AShown drawn into ATarget's size on the background.
  void PaintPicture(const TGraphic& AShown, TSize ATarget);
  void DrawSystemIcon(TCanvas& ACanvas) const;
  void DrawBrokenMark(TCanvas& ACanvas) const;
  void DrawFrame(TCanvas& ACanvas) const;

  struct TNoCaseLess {
    bool operator()(const String& A, const String& B) const;
  };

  TGdiPlus FGdiPlus;
  std::unique_ptr<IQdThumbnailShell> FShell;
  int FSize = 96;
  int FIconSize = 48;
  TBitmap FPicture;
  TQdAni FAni;
  TQdCurIco FCurIco;
  HIMAGELIST FCurrentSysImageList = nullptr;
  std::map<String, int, TNoCaseLess> FExtIconCache;
};
