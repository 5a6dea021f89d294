/*
 * Turns one file at a time into what a thumbnail cell shows: a picture fitted to the cell's inner
 * edge on the background colour, a cursor or icon, a broken mark, or the shell's icon for the file
 * type. LoadThumbnail and LoadIcon first reset the state, open the file through a cached stream
 * and detect its format from the content. Decoders then hand their pixels to TakePicture or a
 * TRowTaker, which reduce them and have PaintPicture fill FPicture. DrawThumbnail and
 * GetThumbnailIcon only read what a load left: FileSize, ImageFormat, IsFailed, FPicture, FAni,
 * FCurIco and IconIndex.
 */
#include "QdUnits/image/QdThumbnailer.h"

#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <array>
#include <vector>
#include <objidl.h>
#include <gdiplus.h>

#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdImageViewMath.h"
#include "QdUnits/image/QdImageViewUtils.h"
#include "QdUnits/image/QdThumbnailMath.h"
#include "QdUnits/image/SystemImageList.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/PngDecoder.h"
#include "platform/pictures/GdiPlusImage.h"
#include "platform/pictures/GifCompositor.h"
#include "platform/pictures/GifDecoder.h"
#include "platform/pictures/GifImage.h"
#include "platform/pictures/PictureData.h"
#include "platform/pictures/ImageHeaders.h"
#include "platform/pictures/JpegDecoder.h"
#include "platform/pictures/Jp2Image.h"
#include "platform/pictures/Metafile.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemInfo.h"

namespace {

// Passed to each TQdCachedFileStream as its cache size.
constexpr int32_t kCacheSize = 16384;

// A decoder's rows: an empty 24-bit bitmap made the size the header gave.
void MakeRows(TBitmap& ABitmap, int AWidth, int AHeight) {
  ABitmap.SetPixelFormat(pf24bit);
  ABitmap.SetSize(AWidth, AHeight);
}
// Kept in ascending order, as FitIconSize needs; SetIconSize matches each size to one system image
// list.
constexpr std::array<int, 4> kAllowedIconSizes = {16, 32, 48, 256};
// Their icon indices are looked up once in the constructor and seeded into FExtIconCache.
constexpr const char16_t* kImageExtensions[] = {u".bmp", u".gif", u".jpg", u".jpeg", u".jp2", u".png", u".tif",
                                               u".tiff", u".ico", u".ani", u".cur", u".emf", u".wmf"};

// IImageList, which not every import library defines.
constexpr GUID kIID_IImageList = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};

struct TComReleaser {
  // Releases the reference that the creating call returned.
  void operator()(IUnknown* AObject) const { AObject->Release(); }
};
template <class T>
using TComPtr = std::unique_ptr<T, TComReleaser>;

struct TObjectDeleter {
  void operator()(HGDIOBJ AObject) const { DeleteObject(AObject); }
};
using TBitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TObjectDeleter>;

class TSystemThumbnailShell : public IQdThumbnailShell {
 public:
  // The shell's item image factory needs Windows 6.0 or later; on earlier versions every picture
  // is decoded here.
  bool HasThumbnailFactory() const override { return CheckWin32Version(6, 0); }

  HRESULT GetImage(const String& AFileName, SIZE ASize, HBITMAP& ABitmap) override {
    ABitmap = nullptr;
    IShellItemImageFactory* raw = nullptr;
    HRESULT result = SHCreateItemFromParsingName(W(AFileName), nullptr, IID_IShellItemImageFactory,
                                                 reinterpret_cast<void**>(&raw));
    // A success that still gives no object counts as E_FAIL, so callers only need to test FAILED.
    if (FAILED(result) || !raw) return FAILED(result) ? result : E_FAIL;
    TComPtr<IShellItemImageFactory> factory(raw);
    // SIIGBF_THUMBNAILONLY asks only for a thumbnail, not the type's icon; the bitmap handle goes
    // to the caller.
    return factory->GetImage(ASize, SIIGBF_THUMBNAILONLY, &ABitmap);
  }
};

// The extension with its dot; empty when the name has none.
String ExtractFileExt(const String& AFileName) {
  // Takes the last dot, backslash, slash or colon; only a dot there starts an extension, so a dot
  // in a folder name is not taken.
  const size_t dot = AFileName.find_last_of(u".\\/:");
  if (dot == String::npos || AFileName[dot] != u'.') return String();
  return AFileName.substr(dot);
}

int ExtIconIndex(const String& AExt) {
  SHFILEINFOW info{};
  // SHGFI_USEFILEATTRIBUTES lets the extension alone decide, with no file needed; the result is 0
  // when the shell gives nothing.
  if (!SHGetFileInfoW(W(AExt), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES))
    return 0;
  return info.iIcon;
}

HIMAGELIST ShellImageList(int AWhich) {
  void* list = nullptr;
  if (FAILED(SystemImageList::SHGetImageList(AWhich, kIID_IImageList, &list))) return nullptr;
  // The shell's shared list: its reference is kept for the run of the program.
  return static_cast<HIMAGELIST>(list);
}

HIMAGELIST FileInfoImageList(UINT AExtraFlags) {
  SHFILEINFOW info{};
  // With SHGFI_SYSICONINDEX the return value is the system image list's handle; this is the
  // fallback for when SHGetImageList fails.
  return reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
      L"", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | AExtraFlags));
}

// A shell's 32-bit picture whose fourth bytes are all 0 does not use them as alpha; one
// with a translucent pixel does, so that it is blended at every size, also where the box
// filter flattens it first.
void TakeUsedAlpha(TBitmap& ABitmap) {
  if (ABitmap.PixelFormat() != pf32bit) return;
  for (int y = 0; y < ABitmap.Height(); ++y) {
    const uint8_t* p = ABitmap.ScanLine(y);
    for (int x = 0; x < ABitmap.Width(); ++x)
      if (p[4 * x + 3] != 0) {
        if (HasTranslucentPixel(ABitmap)) ABitmap.SetAlphaFormat(afDefined);
        return;
      }
  }
  // When every fourth byte is 0, the bitmap is dropped to 24 bits and the picture is taken as
  // opaque.
  ABitmap.SetPixelFormat(pf24bit);
}

// The pixels of a bitmap handle as 32 bits; empty when the handle gives none.
void ReadBitmapHandle(HBITMAP AHandle, TBitmap& ABitmap) {
  BITMAP info{};
  if (!GetObjectW(AHandle, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
  ABitmap.SetPixelFormat(pf32bit);
  ABitmap.SetSize(info.bmWidth, info.bmHeight);
  TDibInfo header = MakeDibInfo(info.bmWidth, -info.bmHeight, 32);  // top-down, as the bitmap's rows
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, AHandle, 0, static_cast<UINT>(info.bmHeight), ABitmap.ScanLine(0), header.Info(),
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // Getting fewer rows than asked counts as no picture: the emptied bitmap then looks like the
  // stub to ShellThumbnail.
  if (rows != info.bmHeight) ABitmap.SetSize(0, 0);
}

}  // namespace

std::unique_ptr<IQdThumbnailShell> CreateSystemThumbnailShell() { return std::make_unique<TSystemThumbnailShell>(); }

bool TQdThumbnailer::TNoCaseLess::operator()(const String& A, const String& B) const {
  // Ordinal and case-insensitive, so keys that differ only in letter case share one cache entry.
  return CompareStringOrdinal(W(A), static_cast<int>(A.size()), W(B), static_cast<int>(B.size()), TRUE) ==
         CSTR_LESS_THAN;
}

TQdThumbnailer::TQdThumbnailer(std::unique_ptr<IQdThumbnailShell> AShell)
    : FShell(AShell ? std::move(AShell) : CreateSystemThumbnailShell()) {
  // Loaded on the worker, shown only by its current frame: never a timer.
  FAni.SetAnimate(false);
  InitSysImageLists();
  FCurrentSysImageList = ExtraLargeSysImageList;
  for (const char16_t* ext : kImageExtensions) FExtIconCache.emplace(ext, ExtIconIndex(ext));
  // Screen pixels per inch over 96; scales the system icon's offset.
  DpiFactor = Screen().PixelsPerInch() / 96.0;
}

TQdThumbnailer::~TQdThumbnailer() = default;

void TQdThumbnailer::InitSysImageLists() {
  // SHGetImageList is tried first. The small and large lists fall back to SHGetFileInfo; the
  // extra-large and jumbo lists have no fallback and may stay null, which DrawSystemIcon checks.
  SmallSysImageList = ShellImageList(SHIL_SMALL);
  if (!SmallSysImageList) SmallSysImageList = FileInfoImageList(SHGFI_SMALLICON);
  LargeSysImageList = ShellImageList(SHIL_LARGE);
  if (!LargeSysImageList) LargeSysImageList = FileInfoImageList(0);
  ExtraLargeSysImageList = ShellImageList(SHIL_EXTRALARGE);
  JumboSysImageList = ShellImageList(SHIL_JUMBO);
}

void TQdThumbnailer::SetSize(int AValue) { FSize = ClampThumbnailSize(AValue); }

void TQdThumbnailer::SetIconSize(int AValue) {
  // Fitted against the current FSize, so call SetSize before SetIconSize; SetSize does not fit the
  // icon again.
  const int value = FitIconSize(AValue, FSize, kAllowedIconSizes);
  if (value == FIconSize) return;
  FIconSize = value;
  switch (value) {
    case 16: FCurrentSysImageList = SmallSysImageList; break;
    case 32: FCurrentSysImageList = LargeSysImageList; break;
    case 256: FCurrentSysImageList = JumboSysImageList; break;
    // FitIconSize only returns allowed sizes, so this branch covers 48: the extra-large list, as
    // in the constructor.
    default: FCurrentSysImageList = ExtraLargeSysImageList; break;
  }
}

int TQdThumbnailer::InnerEdge() const { return ThumbnailInnerEdge(FSize, ShowFrame, FrameWidth); }

void TQdThumbnailer::ResetState() {
  // Clears the previous file's size, format, failure, picture, animation and icon; IconIndex is
  // set only by the paths that use it.
  FileSize = 0;
  ImageFormat = ifUnknown;
  IsFailed = false;
  FPicture.SetSize(0, 0);
  FAni.Clear();
  FCurIco.Clear();
}

int TQdThumbnailer::IconIndexOf(const String& AFileName) {
  const String ext = ExtractFileExt(AFileName);
  // Executables each carry their own icon, so they are cached by full name; every other file is
  // cached by extension.
  const String key = SameText(ext, u".exe") ? AFileName : ext;
  if (auto found = FExtIconCache.find(key); found != FExtIconCache.end()) return found->second;
  SHFILEINFOW info{};
  // Here the real file is asked, without SHGFI_USEFILEATTRIBUTES, so a file with its own icon gets
  // it; the index is 0 when the call fails.
  const int index =
      SHGetFileInfoW(W(AFileName), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_SYSICONINDEX) ? info.iIcon : 0;
  FExtIconCache.emplace(key, index);
  return index;
}

namespace {

// The box filter's rate from a picture's size down to its thumbnail's: 1 when it is not
// reduced.
double ReductionRate(TSize AImage, TSize ATarget) {
  // The larger of the two ratios, so neither reduced side falls below the target. Example: 1000 x
  // 333 into 100 x 33 gives max(0.1, 0.0991) = 0.1.
  return std::min(std::max(double(ATarget.cx) / AImage.cx, double(ATarget.cy) / AImage.cy), 1.0);
}

void PrepareReduced(TBitmap& ABitmap, TSize AImage, double ARate) {
  ABitmap.SetPixelFormat(pf24bit);
  ABitmap.SetSize(ShrunkSide(AImage.cx, ARate), ShrunkSide(AImage.cy, ARate));
  ABitmap.SetTransparentColor(clNone);
}

}  // namespace

// A decoder's rows, top down: a picture that is reduced goes through the box filter band
// by band, so that no full-size bitmap is made; a small one is kept whole.
class TQdThumbnailer::TRowTaker {
 public:
  TRowTaker(TQdThumbnailer& AOwner, int AWidth, int AHeight)
      : FOwner(AOwner),
        FImage{AWidth, AHeight},
        FTarget(ThumbnailTargetSize(AWidth, AHeight, AOwner.InnerEdge())),
        FRate(ReductionRate(FImage, FTarget)) {
    // When reduced, rows pass through the band box filter into the small bitmap; otherwise they go
    // straight into a bitmap of the full size.
    if (FRate < 1) {
      PrepareReduced(FBitmap, FImage, FRate);
      FShrinker = std::make_unique<TBandShrinker>(AWidth, AHeight, PixelTargetOf(FBitmap));
    } else {
      MakeRows(FBitmap, AWidth, AHeight);
    }
  }
  // Gives where the decoder writes the next row, top down; RowDone must follow each row before the
  // next NextRow.
  uint8_t* NextRow() { return FShrinker ? FShrinker->NextRow() : FBitmap.ScanLine(FRow); }
  void RowDone() {
    if (FShrinker)
      FShrinker->RowDone();
    else
      ++FRow;
  }
  // Every row is in: the thumbnail.
  void Finish() {
    if (FShrinker)
      FOwner.PaintPicture(FBitmap, FTarget);
    else
      FOwner.TakePicture(FBitmap);
  }

 private:
  TQdThumbnailer& FOwner;
  TSize FImage;
  TSize FTarget;
  double FRate;
  TBitmap FBitmap;  // the reduced picture, or the whole small one
  std::unique_ptr<TBandShrinker> FShrinker;
  int FRow = 0;
};

void TQdThumbnailer::LoadThumbnail(const String& AFileName) {
  ResetState();
  std::unique_ptr<TQdCachedFileStream> stream;
  try {
    // A file that cannot be opened counts as failed but still shows the type icon, because
    // FileSize stays 0 and DrawThumbnail tests that first.
    stream = std::make_unique<TQdCachedFileStream>(AFileName, fmOpenRead | fmShareDenyNone, kCacheSize);
  } catch (const Exception&) {
    IconIndex = IconIndexOf(AFileName);
    IsFailed = true;
    return;
  }
  FileSize = stream->Size();
  // An empty file is not marked failed; it is shown by its type icon only.
  if (FileSize == 0) {
    IconIndex = IconIndexOf(AFileName);
    return;
  }
  stream->SetPosition(0);
  ImageFormat = DetectImageFormat(*stream);
  if (ImageFormat == ifUnknown) {
    IconIndex = IconIndexOf(AFileName);
    return;
  }
  try {
    // Without the shell factory, a PNG is checked and decoded in one inflation. True means it is
    // done, either shown or marked broken; false falls through to the separate check and decode.
    if (ImageFormat == ifPng && !FShell->HasThumbnailFactory() && CheckAndDecodePng(*stream)) return;
    // For any other case the check runs on its own before decoding; a broken file gets the mark
    // and is never decoded.
    IsFailed = IsBrokenImage(*stream, ImageFormat);
    if (IsFailed) return;
    stream->SetPosition(0);
    DecodeThumbnail(*stream, AFileName);
  } catch (...) {
    IsFailed = true;
    FPicture.SetSize(0, 0);
    throw;
  }
}

std::unique_ptr<TQdThumbnailer::TRowTaker> TQdThumbnailer::DecodePngBanded(TStream& AStream,
                                                                          TPngInflatedData* AInflated) {
  // The PNG is composited onto the background, so its rows arrive as opaque 24-bit BGR.
  const TColor back = ColorToRGB(BackgroundColor);
  std::unique_ptr<TRowTaker> taker;
  if (!DecodePngOnBackgroundBgrRows(
          AStream, {GetRValue(back), GetGValue(back), GetBValue(back)},
          [this, &taker](int width, int height) {
            // The decoder calls this once it knows the size, before the first row; the sink's
            // lambdas reach taker, which lives in this frame until decoding ends.
            taker = std::make_unique<TRowTaker>(*this, width, height);
            return TPngRowSink{[&taker] { return taker->NextRow(); }, [&taker] { taker->RowDone(); }};
          },
          kMaxBitmapPixels, AInflated))
    return nullptr;
  return taker;
}

bool TQdThumbnailer::CheckAndDecodePng(TStream& AStream) {
  // The check rides on the decoder's inflation, so FinishRows may only come after every row has
  // been read.
  TPngDataCheck check;
  std::unique_ptr<TRowTaker> taker;
  try {
    AStream.SetPosition(0);
    taker = DecodePngBanded(AStream, &check);
    if (!taker) return false;
    check.FinishRows();
  } catch (...) {
    // What the check finds before decoding shows the broken mark; the rest raises.
    if (!check.Damaged() && !IsBrokenImage(AStream, ImageFormat)) throw;
    IsFailed = true;
    return true;
  }
  // Reached only when both the decoding and the trailing check have passed.
  taker->Finish();
  return true;
}

void TQdThumbnailer::DecodeThumbnail(TStream& AStream, const String& AFileName) {
  switch (ImageFormat) {
    case ifBmp: {
      TImageInfo info;
      ReadBmpInfo(AStream, info);
      AStream.SetPosition(0);
      // Only 32-bit BMPs are handled here; other depths fall through to the shell or decoder path.
      if (info.BitCount == 32) {
        // Decoded and flattened as the image view does, so that the thumbnail is the
        // view's picture made smaller: the header decides whether the fourth bytes are
        // alpha.
        TBitmap bitmap;
        bitmap.LoadFromStream(AStream);
        // A non-null result is used as it is; null means the pixels must first be flattened onto
        // the background.
        if (OpaquePixelsOf(bitmap)) {
          TakePicture(bitmap);
        } else {
          TBitmap flat;
          FlattenGraphic(bitmap, flat, BackgroundColor);
          bitmap.SetSize(0, 0);  // not needed beside the reduction
          TakePicture(flat);
        }
        return;
      }
      [[fallthrough]];
    }
    case ifGif:
    case ifJpeg:
    case ifPng:
    case ifTiff: {
      if (FShell->HasThumbnailFactory() && ShellThumbnail(AFileName)) return;
      // A failed shell call has already set IsFailed, and then the file is not decoded here
      // either; only the one-pixel stub returns false without it.
      if (IsFailed) return;
      // No shell thumbnail (or the stub of a dot some shells give): decoded here.
      AStream.SetPosition(0);
      if (ImageFormat == ifJpeg) {
        // Only as large as the cell needs: the decoder's own reduction is many times
        // faster than decoding every pixel, and the placement keeps the true size.
        TImageInfo info;
        ReadJpegInfo(AStream, info);
        AStream.SetPosition(0);
        TBitmap bitmap;
        // Decoded at a reduction suited to InnerEdge, so the bitmap may be smaller than the
        // header's size.
        DecodeJpegBgrReduced(AStream, InnerEdge(), [&bitmap](int width, int height) {
          MakeRows(bitmap, width, height);
          return TJpegRows{bitmap.ScanLine(0), bitmap.RowBytes()};
        });
        // The header's size sets the target, so the ratio is the true one; the bitmap's own size
        // is used only when the header gives none.
        TakePicture(bitmap, info.Width > 0 && info.Height > 0 ? TSize{info.Width, info.Height}
                                                               : TSize{bitmap.Width(), bitmap.Height()});
      } else if (ImageFormat == ifGif) {
        // The decoder alone, not the picture class: that makes a full-size frame to
        // animate in.
        const TGifData gif = DecodeGif(ReadPictureBytes(AStream));
        // A GIF without frames leaves FPicture empty and IsFailed false, so the cell shows only
        // the background and the frame.
        if (gif.Frames.empty()) return;
        const TGifFrameColours colours(gif.Frames[0], PixelOfRGB(ColorToRGB(BackgroundColor)));
        TRowTaker taker(*this, gif.Width, gif.Height);
        // What it shows first, straight from the first frame's colour indices: its screen
        // holds nothing else yet, and compositing and drawing the whole screen would cost
        // several full-size copies.
        for (int y = 0; y < gif.Height; ++y) {
          FirstGifFrameRowBgr(gif, colours, y, 0, gif.Width, taker.NextRow());
          taker.RowDone();
        }
        taker.Finish();
      } else {
        // PNG pictures of the usual gamma by libpng, on the background, straight into
        // 24 bits, reduced band by band as the rows come (interlaced ones whole); the
        // rest by GDI+.
        if (ImageFormat == ifPng) {
          // Banded decoding is tried first; a null taker means the PNG needs the whole-picture
          // decode below.
          if (const auto taker = DecodePngBanded(AStream, nullptr)) {
            taker->Finish();
            return;
          }
          AStream.SetPosition(0);
        }
        const TColor back = ColorToRGB(BackgroundColor);
        const TPngBackground background{GetRValue(back), GetGValue(back), GetBValue(back)};
        TBitmap bitmap;
        // Second attempt: the whole PNG on the background into a full-size 24-bit bitmap; false
        // leaves the file to GDI+.
        if (ImageFormat == ifPng &&
            DecodePngOnBackgroundBgr(AStream, background,
                                     [&bitmap](int width, int height) {
                                       MakeRows(bitmap, width, height);
                                       return TPngRows{bitmap.ScanLine(0), bitmap.RowBytes()};
                                     },
                                     kMaxBitmapPixels)) {
          TakePicture(bitmap);
          return;
        }
        AStream.SetPosition(0);
        TSynPicture picture;
        picture.LoadForShowing(AStream);
        TakePicture(picture);
      }
      return;
    }
    case ifJp2: {
      TJP2Image picture;
      picture.LoadForShowing(AStream);
      TakePicture(picture);
      return;
    }
    case ifAni: {
      TQdAni ani;
      ani.SetAnimate(false);  // before loading: no timer on this thread
      ani.LoadFromStream(AStream);
      TakePicture(ani);
      return;
    }
    case ifCur:
    case ifIco: {
      TQdCurIco curIco;
      curIco.LoadFromStream(AStream);
      curIco.SelectIconBySize(FSize);
      TakePicture(curIco);
      return;
    }
    case ifEmf:
    case ifWmf: {
      TMetafile metafile;
      metafile.LoadFromStream(AStream);
      TakePicture(metafile);
      return;
    }
    default:
      // Any other detected format only gets the type's icon index.
      IconIndex = IconIndexOf(AFileName);
      return;
  }
}

bool TQdThumbnailer::ShellThumbnail(const String& AFileName) {
  // The shell is asked for a square of the inner edge; TakePicture then fits and centres whatever
  // size comes back.
  const int edge = InnerEdge();
  HBITMAP raw = nullptr;
  const HRESULT result = FShell->GetImage(AFileName, SIZE{edge, edge}, raw);
  // Owned at once, so the handle is deleted on every return.
  TBitmapHandle handle(raw);
  if (FAILED(result) || !handle) {
    IsFailed = true;
    return false;
  }
  TBitmap bitmap;
  ReadBitmapHandle(handle.get(), bitmap);
  // A bitmap of one pixel or none is taken as the stub: false without IsFailed, so the file is
  // decoded here.
  if (bitmap.Width() <= 1 && bitmap.Height() <= 1) return false;
  TakeUsedAlpha(bitmap);
  TakePicture(bitmap);
  return true;
}

void TQdThumbnailer::TakePicture(const TGraphic& AGraphic) {
  TakePicture(AGraphic, TSize{AGraphic.Width(), AGraphic.Height()});
}

void TQdThumbnailer::TakePicture(const TGraphic& AGraphic, TSize AImageSize) {
  const TSize target = ThumbnailTargetSize(AImageSize.cx, AImageSize.cy, InnerEdge());
  // A large picture of pixels is first box-filtered to about the cell on the
  // background: GDI+ scaling a whole photo down costs far more.
  TBitmap reduced;
  const TGraphic* shown = &AGraphic;
  // Only bitmaps and raster images larger than the target are reduced first; other graphics and
  // smaller pictures are painted as they are.
  if ((AGraphic.Width() > target.cx || AGraphic.Height() > target.cy) && !AGraphic.Empty() &&
      (dynamic_cast<const TBitmap*>(&AGraphic) || dynamic_cast<const TRasterImage*>(&AGraphic))) {
    const TBitmap* pixels = OpaquePixelsOf(AGraphic);
    TBitmap flat;
    if (!pixels) {
      FlattenGraphic(AGraphic, flat, BackgroundColor);
      pixels = &flat;
    }
    // The rate uses the pixels' own size, which can differ from AImageSize (a reduced JPEG, for
    // example), measured against the target.
    ShrinkTurnedBitmap(*pixels, reduced, 0, false, ReductionRate({pixels->Width(), pixels->Height()}, target));
    // If the reduction gives nothing, the original graphic is painted instead.
    if (!reduced.Empty()) shown = &reduced;
  }
  PaintPicture(*shown, target);
}

void TQdThumbnailer::PaintPicture(const TGraphic& AShown, TSize ATarget) {
  FPicture.SetPixelFormat(pf24bit);
  // FPicture gets exactly the target's size; an empty target leaves it empty and unpainted.
  FPicture.SetSize(ATarget.cx, ATarget.cy);
  if (FPicture.Empty()) return;
  TCanvas& canvas = FPicture.Canvas();
  TCanvasLock lock(canvas);
  canvas.Brush().SetColor(BackgroundColor);
  const TRect rect = Rect(0, 0, ATarget.cx, ATarget.cy);
  canvas.FillRect(rect);
  // Bitmaps, and raster images other than TSynPicture, are passed through a TSynPicture; a
  // TSynPicture or any other graphic draws itself, stretched to the rectangle.
  if (dynamic_cast<const TBitmap*>(&AShown) ||
      (dynamic_cast<const TRasterImage*>(&AShown) && !dynamic_cast<const TSynPicture*>(&AShown))) {
    // Through GDI+, which blends the alpha and scales smoothly.
    TSynPicture picture;
    picture.Assign(AShown);
    picture.Draw(canvas, rect);
  } else {
    AShown.Draw(canvas, rect);
  }
}

void TQdThumbnailer::LoadIcon(const String& AFileName) {
  ResetState();
  // Unlike LoadThumbnail, a file that cannot be opened raises here, and IsFailed stays false.
  TQdCachedFileStream stream(AFileName, fmOpenRead | fmShareDenyNone, kCacheSize);
  FileSize = stream.Size();
  if (FileSize == 0) {
    IconIndex = IconIndexOf(AFileName);
    return;
  }
  stream.SetPosition(0);
  ImageFormat = DetectImageFormat(stream);
  try {
    stream.SetPosition(0);
    switch (ImageFormat) {
      case ifAni: FAni.LoadFromStream(stream); break;
      case ifCur:
      case ifIco:
        FCurIco.LoadFromStream(stream);
        FCurIco.SelectIconBySize(FIconSize);
        break;
      default: IconIndex = IconIndexOf(AFileName); break;
    }
  } catch (...) {
    IsFailed = true;
    throw;
  }
}

void TQdThumbnailer::DrawThumbnail(TCanvas& ACanvas) const {
  ACanvas.Brush().SetColor(BackgroundColor);
  ACanvas.FillRect(Rect(0, 0, FSize, FSize));
  // The order decides what shows: the type icon for empty or unknown files (also those that failed
  // to open), then the broken mark, then the centred picture; the frame is drawn over each.
  if (FileSize == 0 || ImageFormat == ifUnknown)
    DrawSystemIcon(ACanvas);
  else if (IsFailed)
    DrawBrokenMark(ACanvas);
  else if (!FPicture.Empty())
    ACanvas.Draw(PictureRect().Left, PictureRect().Top, FPicture);
  DrawFrame(ACanvas);
}

TRect TQdThumbnailer::PictureRect() const {
  return CentredInCell({FPicture.Width(), FPicture.Height()}, FSize);
}

void TQdThumbnailer::DrawSystemIcon(TCanvas& ACanvas) const {
  if (!FCurrentSysImageList) return;
  const int offset = SystemIconOffset(FIconSize, DpiFactor, FSize);
  // The same offset on both axes, from the DPI-scaled icon size: icon 48 at a factor of 1.25 in a
  // cell of 100 gives (100 - 60) / 2 = 20.
  ImageList_Draw(FCurrentSysImageList, IconIndex, ACanvas.Handle(), offset, offset, ILD_TRANSPARENT);
}

void TQdThumbnailer::DrawBrokenMark(TCanvas& ACanvas) const {
  using namespace Gdiplus;
  using namespace Gdiplus::DllExports;
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(ACanvas.Handle(), &graphics) != Ok) return;
  GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
  // Full alpha is put above the colour's pixel value for GDI+.
  const ARGB color = 0xFF000000u | PixelOfRGB(ColorToRGB(BrokenMarkColor));
  GpPen* pen = nullptr;
  if (GdipCreatePen1(color, 2.0f, UnitPixel, &pen) == Ok) {
    const auto size = static_cast<REAL>(FSize);
    // Two diagonals, corner to corner, draw a cross over the whole cell.
    GdipDrawLine(graphics, pen, 0, 0, size, size);
    GdipDrawLine(graphics, pen, 0, size, size, 0);
    GdipDeletePen(pen);
  }
  GdipDeleteGraphics(graphics);
}

void TQdThumbnailer::DrawFrame(TCanvas& ACanvas) const {
  if (!ShowFrame) return;
  TRect rect = Rect(0, 0, FSize, FSize);
  Frame3D(ACanvas, rect, FrameTopColor, FrameBottomColor, FrameWidth);
}

int TQdThumbnailer::GetThumbnailIcon(TIcon& AIcon) const {
  if (IsFailed) {
    // The broken mark is painted on the background and becomes an icon through an image list, with
    // the background colour as the mask.
    TBitmap bitmap(FSize, FSize, pf24bit);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(BackgroundColor);
    canvas.FillRect(Rect(0, 0, FSize, FSize));
    DrawBrokenMark(canvas);
    TCustomImageList list(FSize, FSize);
    // If the list refuses the bitmap, AIcon is left as it was.
    if (list.AddMasked(bitmap, BackgroundColor) < 0) return 0;
    AIcon.SetHandle(TIconHandle(ImageList_GetIcon(list.Handle(), 0, ILD_NORMAL)));
    return 0;
  }
  if (ImageFormat == ifAni && !FAni.Empty()) {
    // Scaled so that the animation's width fills the cell edge: 32 pixels wide in a cell of 96
    // gives 3.0.
    FAni.GetScaledIcon(AIcon, static_cast<double>(FSize) / FAni.Width());
    return 0;
  }
  if ((ImageFormat == ifCur || ImageFormat == ifIco) && !FCurIco.Empty()) {
    FCurIco.GetScaledIcon(AIcon, static_cast<double>(FSize) / FCurIco.Width());
    return 0;
  }
  // Otherwise only the system icon index is returned, and AIcon is left as it was.
  return IconIndex;
}
