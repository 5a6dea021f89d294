/*
 * Tests the thumbnailer from start to finish over a scripted shell. Files are written to a
 * per-test temporary folder and loaded with LoadThumbnail or LoadIcon, and the resulting cell is
 * drawn over black and inspected pixel by pixel. The fixture owns the shell's TState, which both
 * sets the shell's answers (factory present, HRESULT, bitmap maker) and records every request, so
 * tests can assert whether the shell was asked and at what size. Helpers build encoded files of
 * each format, find the painted area and check the broken mark. Later sections compare reduction
 * while decoding with a full-size reference, and the PNG pre-check with the decoder's own outcome.
 */
#include "QdUnits/image/QdThumbnailer.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/image/QdImageViewUtils.h"
#include "QdUnits/image/QdThumbnailMath.h"
#include "platform/base/Exception.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/PngDecoder.h"
#include "platform/pictures/GdiPlusImage.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"
#include "tests/image/IconTestBytes.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/graphics/PngTestBytes.h"

using namespace fixtures;

namespace {

// The cells' background; IsBack and Painted count any other colour as picture, and Make sets it as
// BackgroundColor.
constexpr TColor kBack = 0x30A050;  // the cells' background in these tests
// Every format case is 32 x 32, which fits a 96 cell unreduced and so is centred at (32, 32).
constexpr int kW = 32, kH = 32;

// The fixtures' four-quadrant pattern at the test size; kQuadrantProbes samples the middle of each
// quadrant.
TRgb Q(int x, int y) { return Quadrants(x, y, kW, kH); }

// The header of a 32-bit BMP: the 40-byte one (BI_RGB), which declares no alpha, or the
// 124-byte one with bit fields and an alpha mask, which does.
enum class TBmpHeader { Info, V5WithAlphaMask };

// A 32-bit BMP (rows bottom-up) with the given fourth bytes.
TBytes Bmp32(int width, int height, const TPixelFunction& pixel, const std::function<uint8_t(int, int)>& alpha,
             TBmpHeader header = TBmpHeader::Info) {
  TByteWriter w;
  const bool v5 = header == TBmpHeader::V5WithAlphaMask;
  // Pixels start after the 14-byte file header and the info header: 54 with the 40-byte header,
  // 138 with the V5 one.
  const uint32_t headerSize = v5 ? 124 : 40, offset = 14 + headerSize;
  const uint32_t imageSize = static_cast<uint32_t>(width * height * 4);
  // File header: signature, total file size, a reserved zero, and the offset of the pixel data.
  w.Str("BM").Le32(offset + imageSize).Le32(0).Le32(offset);
  // The height is positive, so rows are stored bottom-up, hence the reversed loop below; one plane
  // and 32 bits per pixel.
  w.Le32(headerSize).Le32(static_cast<uint32_t>(width)).Le32(static_cast<uint32_t>(height)).Le16(1).Le16(32);
  // Compression 3 (bit fields) only for V5, so that the masks after it are read; 0 is plain RGB
  // with no declared alpha. Then come the image size, the resolution each way and zero palette
  // counts.
  w.Le32(v5 ? 3 : 0).Le32(imageSize).Le32(2835).Le32(2835).Le32(0).Le32(0);
  if (v5) {
    // The red, green, blue and alpha masks; the alpha mask is what declares the fourth byte to be
    // alpha.
    w.Le32(0x00FF0000).Le32(0x0000FF00).Le32(0x000000FF).Le32(0xFF000000);
    w.Le32(0x73524742).PadTo(offset);  // sRGB
  }
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const TRgb c = pixel(x, y);
      // Each pixel is written as blue, green, red and then the callback's fourth byte.
      w.U8(c.B).U8(c.G).U8(c.R).U8(alpha(x, y));
    }
  return w.Bytes;
}

// An opaque one-colour PNG, used where only the picture's size and placement matter.
TBytes Solid(TRgb colour, int width, int height) {
  return EncodePng(width, height, [colour](int, int) { return colour; }, [](int, int) { return 255; });
}

TBytes GifOfQuadrants() { return QuadrantGif(kW, kH); }

// An ICO (type 1) or CUR (type 2) file with a single 32-pixel entry of one colour.
TBytes IconOf(uint16_t type, uint32_t rgb) { return IcoFile(type, {SolidEntry(32, rgb)}); }

// A RIFF animated cursor whose frame list holds one such icon.
TBytes AniOf(uint32_t rgb) {
  return RiffFile("ACON", {AnihChunk(1, 10), FrameList({IconOf(1, rgb)})});
}

// Probe points of a file's picture and the colours they must show there.
struct TProbe {
  TPoint At;  // in the picture, before it is placed in the cell
  TRgb Colour;
};

// One format under test: its trace name, a file name whose extension the thumbnailer sees, the
// format code it must report, a maker for the bytes, points to probe and the per-channel
// tolerance.
struct TFormatCase {
  const char* Name;
  const char16_t* FileName;
  ImageFormatCode Format;
  std::function<TBytes()> Make;
  std::vector<TProbe> Probes;
  int Tolerance;
};

// The centres of the four 16 x 16 quadrants of a 32 x 32 picture.
const std::vector<TProbe> kQuadrantProbes = {{{8, 8}, kRed}, {{24, 8}, kGreen}, {{8, 24}, kBlue}, {{24, 24}, kWhite}};

std::vector<TFormatCase> FormatCases() {
  // Icon formats are one colour, so they get one probe at the centre. The vector formats are
  // probed near their left and right sides, where their colours differ. JPEG's lossy coding gets a
  // tolerance of 12 rather than 2.
  return {
      {"BMP", u"a.bmp", ifBmp, [] { return EncodeBmp(kW, kH, Q); }, kQuadrantProbes, 2},
      {"GIF", u"a.gif", ifGif, GifOfQuadrants, kQuadrantProbes, 2},
      {"JPEG", u"a.jpg", ifJpeg, [] { return EncodeJpeg(kW, kH, Q); }, kQuadrantProbes, 12},
      {"JPEG 2000", u"a.jp2", ifJp2, [] { return EncodeJp2(kW, kH, Q); }, kQuadrantProbes, 2},
      {"PNG", u"a.png", ifPng, [] { return EncodePng(kW, kH, Q, [](int, int) { return 255; }); }, kQuadrantProbes, 2},
      {"TIFF", u"a.tif", ifTiff, [] { return EncodeGdiPlus(kW, kH, Q, L"image/tiff"); }, kQuadrantProbes, 2},
      {"animated cursor", u"a.ani", ifAni, [] { return AniOf(0x0000FF); }, {{{16, 16}, kBlue}}, 2},
      {"cursor", u"a.cur", ifCur, [] { return IconOf(2, 0x00FF00); }, {{{16, 16}, kGreen}}, 2},
      {"icon", u"a.ico", ifIco, [] { return IconOf(1, 0xFF0000); }, {{{16, 16}, kRed}}, 2},
      {"EMF", u"a.emf", ifEmf, [] { return MakeEmf(kW, kH); }, {{{4, 16}, kRed}, {{28, 16}, kBlue}}, 2},
      {"WMF", u"a.wmf", ifWmf, [] { return MakePlaceableWmf(kW, kH, 96); }, {{{4, 16}, kRed}, {{28, 16}, kBlue}}, 2},
  };
}

// The shell as the tests want it: it records what it was asked and hands out bitmaps
// made by Make (nullptr with Result on failure).
class TFakeShell : public IQdThumbnailShell {
 public:
  // Held by reference by the fixture and by every shell it makes, so a test can change the answers
  // between loads and read back what was asked.
  struct TState {
    bool Factory = true;
    HRESULT Result = S_OK;
    // Builds the bitmap for the asked size; when it is empty, the shell gives no bitmap even on
    // success.
    std::function<HBITMAP(SIZE)> Make;
    std::vector<SIZE> Asked;
    std::vector<String> Files;
    // Each handle handed out, so tests can check afterwards that the thumbnailer deleted it.
    std::vector<HBITMAP> Given;
  };
  explicit TFakeShell(TState& AState) : FState(AState) {}
  bool HasThumbnailFactory() const override { return FState.Factory; }
  HRESULT GetImage(const String& AFileName, SIZE ASize, HBITMAP& ABitmap) override {
    FState.Asked.push_back(ASize);
    FState.Files.push_back(AFileName);
    // A failing result or an empty Make yields a null bitmap; the HRESULT is returned unchanged
    // either way.
    ABitmap = FAILED(FState.Result) || !FState.Make ? nullptr : FState.Make(ASize);
    if (ABitmap) FState.Given.push_back(ABitmap);
    return FState.Result;
  }

 private:
  TState& FState;
};

// A 32-bit top-down DIB section of straight colours and alpha.
HBITMAP MakeDib(int width, int height, const std::function<uint32_t(int, int)>& argb) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row y starts at y * width in the bits.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  // The handle passes to the caller; the shell tests check with GetObjectType that the thumbnailer
  // deleted it.
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p[y * width + x] = argb(x, y);
  return bitmap;
}

String TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  String s = ToString(buf, n);
  // Drops the trailing backslash the system path carries, since callers append their own
  // separator.
  if (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

class Thumbnailer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test initialises COM on its thread, balanced by CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // The process id and a running counter give every test its own folder, so files left by one
    // test never meet another.
    static int serial = 0;
    FDir = TempFolder() + u"\\kp_thumb_" + IntToStr(GetCurrentProcessId()) + u"_" + IntToStr(++serial);
    ASSERT_TRUE(CreateDirectoryW(W(FDir), nullptr));
  }
  void TearDown() override {
    // Only files recorded in FFiles are deleted; removing the directory fails quietly if anything
    // else is still in it.
    for (const String& file : FFiles) DeleteFileW(W(file));
    RemoveDirectoryW(W(FDir));
    CoUninitialize();
  }

  String Write(const String& AName, const TBytes& ABytes) {
    const String path = FDir + u"\\" + AName;
    // CREATE_ALWAYS truncates, so tests can reuse one name such as p.png for successive contents.
    HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // An empty vector leaves a zero-length file, which the empty-file tests rely on.
    if (!ABytes.empty()) WriteFile(file, ABytes.data(), static_cast<DWORD>(ABytes.size()), &written, nullptr);
    CloseHandle(file);
    // A path written twice is recorded twice; the second delete simply fails.
    FFiles.push_back(path);
    return path;
  }

  // A thumbnailer over a fake shell; without a factory it decodes every file itself.
  std::unique_ptr<TQdThumbnailer> Make(bool AFactory = false) {
    // Factory is the only shell setting Make changes; Result and the bitmap maker stay as the test
    // left them.
    FShell.Factory = AFactory;
    // The shell refers to FShell, so the fixture must outlive the thumbnailer.
    auto thumbnailer = std::make_unique<TQdThumbnailer>(std::make_unique<TFakeShell>(FShell));
    thumbnailer->BackgroundColor = kBack;
    return thumbnailer;
  }

  // The cell as DrawThumbnail leaves it, over a canvas first filled with black.
  static std::unique_ptr<TBitmap> Cell(const TQdThumbnailer& AThumbnailer) {
    // The cell is first filled with black, not the background, so any area DrawThumbnail leaves
    // unpainted can never pass as background.
    auto cell = std::make_unique<TBitmap>(AThumbnailer.Size(), AThumbnailer.Size(), pf24bit);
    cell->Canvas().Brush().SetColor(clBlack);
    cell->Canvas().FillRect(Rect(0, 0, cell->Width(), cell->Height()));
    AThumbnailer.DrawThumbnail(cell->Canvas());
    // Flushes GDI's batched drawing before pixels are read.
    GdiFlush();
    return cell;
  }

  static bool IsBack(const TBitmap& ACell, int x, int y) { return PixelOf(ACell, x, y) == ToRgb(kBack); }

  // The smallest rectangle of pixels that differ from the background, inside the frame.
  static TRect Painted(const TBitmap& ACell, int AMargin) {
    // Starts inverted so the first differing pixel sets all four edges; when none differ it stays
    // inverted and reads as empty.
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // AMargin skips the frame so only the picture area counts; Right and Bottom are exclusive.
    for (int y = AMargin; y < ACell.Height() - AMargin; ++y)
      for (int x = AMargin; x < ACell.Width() - AMargin; ++x)
        if (!IsBack(ACell, x, y)) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }

  // The broken mark: the two diagonals in the mark's colour, the rest background.
  static void ExpectBrokenMark(const TBitmap& ACell, int AFrame) {
    const int s = ACell.Width();
    // Samples a quarter, a half and three quarters along both diagonals; in a 96 cell that is (24,
    // 24), (48, 48), (72, 72) and (24, 71) on the other diagonal.
    for (int d : {s / 4, s / 2, 3 * s / 4}) {
      EXPECT_TRUE(Near(PixelOf(ACell, d, d), kRed, 60)) << d;
      EXPECT_TRUE(Near(PixelOf(ACell, d, s - 1 - d), kRed, 60)) << d;
    }
    // The middle of the top and left edges just inside the frame lies off both diagonals, so it
    // must be background.
    EXPECT_TRUE(IsBack(ACell, s / 2, AFrame + 4));
    EXPECT_TRUE(IsBack(ACell, AFrame + 4, s / 2));
  }

  TFakeShell::TState FShell;
  String FDir;
  std::vector<String> FFiles;
};

// ---------------------------------------------------------------------------
// Settings

TEST_F(Thumbnailer, StartsWithItsDefaultsAndTheShellsLists) {
  auto t = Make();
  EXPECT_EQ(t->Size(), 96);
  EXPECT_EQ(t->IconSize(), 48);
  EXPECT_EQ(t->IconIndex, -1);
  EXPECT_EQ(t->ImageFormat, ifUnknown);
  EXPECT_NE(t->SmallSysImageList, nullptr);
  EXPECT_NE(t->LargeSysImageList, nullptr);
  // With the default 96 cell and 48 icon, the extra-large system list is current.
  EXPECT_EQ(t->CurrentSysImageList(), t->ExtraLargeSysImageList);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(t->SmallSysImageList, &cx, &cy));
  EXPECT_EQ(cx, GetSystemMetrics(SM_CXSMICON));
  HDC screen = GetDC(nullptr);
  // DpiFactor is the screen's vertical logical DPI divided by 96.
  EXPECT_DOUBLE_EQ(t->DpiFactor, GetDeviceCaps(screen, LOGPIXELSY) / 96.0);
  ReleaseDC(nullptr, screen);
}

TEST_F(Thumbnailer, SetSizeKeepsItsBounds) {
  auto t = Make();
  // Pairs of value set and value kept, with the same bounds as ClampThumbnailSize.
  const std::pair<int, int> cases[] = {{8, 16}, {1000, 320}, {16, 16}, {320, 320}, {150, 150}};
  for (auto [value, stored] : cases) {
    t->SetSize(value);
    EXPECT_EQ(t->Size(), stored) << value;
  }
}

TEST_F(Thumbnailer, SetIconSizeChoosesTheMatchingSystemList) {
  auto t = Make();
  struct Case {
    int size, value, stored;
    HIMAGELIST TQdThumbnailer::*list;
  };
  // The cell is set before the icon size because the fitting depends on it; the list follows the
  // size kept: 16 small, 32 large, 48 extra large, 256 jumbo.
  const Case cases[] = {
      {96, 64, 48, &TQdThumbnailer::ExtraLargeSysImageList},
      {40, 48, 32, &TQdThumbnailer::LargeSysImageList},
      {16, 32, 32, &TQdThumbnailer::LargeSysImageList},
      {96, 16, 16, &TQdThumbnailer::SmallSysImageList},
      {320, 256, 256, &TQdThumbnailer::JumboSysImageList},
      {96, 256, 48, &TQdThumbnailer::ExtraLargeSysImageList},
  };
  for (const Case& c : cases) {
    t->SetSize(c.size);
    t->SetIconSize(c.value);
    EXPECT_EQ(t->IconSize(), c.stored) << c.value << " in " << c.size;
    EXPECT_EQ(t->CurrentSysImageList(), (*t).*c.list) << c.value << " in " << c.size;
  }
}

// ---------------------------------------------------------------------------
// Placement

TEST_F(Thumbnailer, PicturesAreReducedToTheInnerEdgeAndCentred) {
  struct Case {
    int w, h;
    TRect placed;
  };
  // The 2-pixel frame leaves an inner edge of 92: 500 x 300 becomes 92 x 55 at (2, 20), while 40 x
  // 30 is never enlarged and sits at ((96 - 40) / 2, (96 - 30) / 2) = (28, 33).
  const Case cases[] = {
      {500, 300, Bounds(2, 20, 92, 55)},
      {40, 30, Bounds(28, 33, 40, 30)},
      {92, 500, Bounds(40, 2, 16, 92)},  // one side equal to the edge, the other beyond
      {92, 92, Bounds(2, 2, 92, 92)},
  };
  auto t = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    t->LoadThumbnail(Write(u"p.png", Solid(kBlue, c.w, c.h)));
    ASSERT_FALSE(t->IsFailed);
    EXPECT_EQ(t->Picture().Width(), c.placed.Width());
    EXPECT_EQ(t->Picture().Height(), c.placed.Height());
    EXPECT_EQ(t->PictureRect(), c.placed);
    auto cell = Cell(*t);
    // Painted, measured inside the frame, must equal PictureRect exactly, so nothing is drawn
    // outside the placed rectangle.
    EXPECT_EQ(Painted(*cell, 2), c.placed);
    EXPECT_TRUE(Near(PixelOf(*cell, c.placed.Left + c.placed.Width() / 2, c.placed.Top + c.placed.Height() / 2),
                     kBlue, 2));
    // The frame's top and left edges, its bottom and right ones.
    EXPECT_EQ(PixelOf(*cell, 0, 50), ToRgb(t->FrameTopColor));
    EXPECT_EQ(PixelOf(*cell, 95, 50), ToRgb(t->FrameBottomColor));
  }
}

TEST_F(Thumbnailer, WithoutTheFrameThePictureTakesTheWholeCell) {
  auto t = Make();
  t->ShowFrame = false;
  t->LoadThumbnail(Write(u"p.png", Solid(kBlue, 500, 300)));
  // Without the frame the edge is 96: 300 * 96 / 500 = 57.6 truncates to 57, centred at (96 - 57)
  // / 2 = 19.
  EXPECT_EQ(t->PictureRect(), Bounds(0, 19, 96, 57));
  auto cell = Cell(*t);
  // The corner is background rather than frame colour, so no frame was drawn.
  EXPECT_TRUE(IsBack(*cell, 0, 0));
  EXPECT_TRUE(Near(PixelOf(*cell, 0, 48), kBlue, 2));
}

// ---------------------------------------------------------------------------
// System icons

TEST_F(Thumbnailer, AnEmptyFileShowsItsIconCentredAtTheScreensScale) {
  auto t = Make();
  const String path = Write(u"empty.png", {});
  // The list's icon edge bounds the square the painted icon must stay within.
  int listEdge = 0, unused = 0;
  ASSERT_TRUE(ImageList_GetIconSize(t->CurrentSysImageList(), &listEdge, &unused));
  for (double dpi : {1.0, 1.5}) {
    SCOPED_TRACE(dpi);
    t->DpiFactor = dpi;
    t->LoadThumbnail(path);
    EXPECT_EQ(t->FileSize, 0);
    EXPECT_FALSE(t->IsFailed);
    EXPECT_EQ(t->ImageFormat, ifUnknown);
    auto cell = Cell(*t);
    // The icon is scaled by the DPI factor and centred: at 1.5, 48 becomes 72 and the offset is
    // (96 - 72) / 2 = 12; at 1.0 it is 24.
    const int offset = (96 - static_cast<int>(std::nearbyint(48 * dpi))) / 2;
    const TRect painted = Painted(*cell, 2);
    ASSERT_FALSE(painted.IsEmpty()) << "no icon";
    EXPECT_GE(painted.Left, offset);
    EXPECT_GE(painted.Top, offset);
    // Only containment is checked: painted pixels must lie inside the list-edge square placed at
    // the offset.
    EXPECT_LE(painted.Right, offset + listEdge);
    EXPECT_LE(painted.Bottom, offset + listEdge);
    // An empty file still gets the frame: (1, 1) lies in its 2-pixel top-left edge.
    EXPECT_EQ(PixelOf(*cell, 1, 1), ToRgb(t->FrameTopColor));
  }
}

TEST_F(Thumbnailer, TextFilesShareTheCachedIconOfTheirExtension) {
  auto t = Make();
  // A made-up extension; the index must match what SHGetFileInfoW reports for the written file.
  t->LoadThumbnail(Write(u"a.kptxt", {'h', 'i'}));
  EXPECT_EQ(t->ImageFormat, ifUnknown);
  EXPECT_EQ(t->FileSize, 2);
  const int first = t->IconIndex;
  SHFILEINFOW info{};
  ASSERT_TRUE(SHGetFileInfoW(W(FFiles.back()), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_SYSICONINDEX));
  EXPECT_EQ(first, info.iIcon);
  // A file that is not there has no icon of its own: only the cache can give it one.
  t->LoadThumbnail(FDir + u"\\gone.KPTXT");
  EXPECT_TRUE(t->IsFailed);
  // The missing file's extension differs only in letter case, yet it gets the same index, so the
  // cache lookup ignores case.
  EXPECT_EQ(t->IconIndex, first);
  auto cell = Cell(*t);
  // A failed load with a cached icon still paints something in the cell.
  EXPECT_FALSE(Painted(*cell, 2).IsEmpty());
}

// A copy of a small program of the system with an icon of one colour added.
bool CopyWithIcon(const String& ATarget, uint32_t ARgb) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const String source = ToString(system) + u"\\notepad.exe";
  if (!CopyFileW(W(source), W(ATarget), FALSE)) return false;
  // A one-colour 32-pixel icon image makes each copy's icon distinct from the other's.
  const std::vector<uint8_t> image = SolidIconImage(32, ARgb);
  TByteWriter group;
  // The group icon directory: reserved 0, type 1 for icons, one entry.
  group.Le16(0).Le16(1).Le16(1);
  // The single entry: 32 x 32, no palette, reserved, one plane, 32 bits, the image's byte count,
  // and id 1, naming the RT_ICON resource written below.
  group.U8(32).U8(32).U8(0).U8(0).Le16(1).Le16(32).Le32(static_cast<uint32_t>(image.size())).Le16(1);
  // FALSE keeps the copied program's own resources and adds to them.
  HANDLE update = BeginUpdateResourceW(W(ATarget), FALSE);
  if (!update) return false;
  const WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  bool ok = UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(1), language, const_cast<uint8_t*>(image.data()),
                            static_cast<DWORD>(image.size()));
  ok = ok && UpdateResourceW(update, RT_GROUP_ICON, MAKEINTRESOURCEW(1), language, group.Bytes.data(),
                             static_cast<DWORD>(group.Bytes.size()));
  // If either update failed, EndUpdateResourceW discards the changes and the function reports
  // failure.
  return EndUpdateResourceW(update, !ok) && ok;
}

// Both copies have the exe extension (one in upper case), so an index cached by extension would
// give b the icon of a; each executable must be looked up by its own path.
TEST_F(Thumbnailer, EveryExecutableIsAskedForItsOwnIcon) {
  const String a = FDir + u"\\a.exe", b = FDir + u"\\b.EXE";
  FFiles.push_back(a);
  FFiles.push_back(b);
  ASSERT_TRUE(CopyWithIcon(a, 0xFF0000));
  ASSERT_TRUE(CopyWithIcon(b, 0x0000FF));
  // Yields -1 when the shell cannot give an index, so a failed lookup never equals a real one.
  auto shellIndex = [](const String& path) {
    SHFILEINFOW info{};
    return SHGetFileInfoW(W(path), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_SYSICONINDEX) ? info.iIcon : -1;
  };

  auto t = Make();
  t->LoadThumbnail(a);
  EXPECT_EQ(t->IconIndex, shellIndex(a));
  t->LoadThumbnail(b);
  EXPECT_EQ(t->IconIndex, shellIndex(b));
  // Loading a again after b shows that the index is not carried over from the previous file.
  t->LoadThumbnail(a);
  EXPECT_EQ(t->IconIndex, shellIndex(a));
}

// ---------------------------------------------------------------------------
// Pictures decoded here

TEST_F(Thumbnailer, EveryImageFormatIsDrawnByThePictureClasses) {
  // Without a factory every format goes through the picture classes, and the shell is never asked,
  // as the last check confirms.
  auto t = Make(false);
  for (const TFormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.Name);
    t->LoadThumbnail(Write(c.FileName, c.Make()));
    EXPECT_EQ(t->ImageFormat, c.Format);
    ASSERT_FALSE(t->IsFailed);
    // 32 x 32 fits the 92 inner edge unreduced and is centred at (32, 32).
    EXPECT_EQ(t->PictureRect(), Bounds(32, 32, 32, 32));
    auto cell = Cell(*t);
    for (const TProbe& p : c.Probes)
      EXPECT_TRUE(Near(PixelOf(*cell, 32 + p.At.X, 32 + p.At.Y), p.Colour, c.Tolerance)) << p.At.X << "," << p.At.Y;
    // (30, 48) lies between the frame and the picture's left edge and must stay background.
    EXPECT_TRUE(IsBack(*cell, 30, 48));
  }
  EXPECT_TRUE(FShell.Asked.empty());
}

TEST_F(Thumbnailer, LargePicturesOfEveryFormatAreReducedOnLoading) {
  // 32 x 32 pictures in a 24-pixel cell with a 2-pixel frame: 20 x 20 at (2, 2).
  auto t = Make(false);
  // The inner edge is 24 - 2 * 2 = 20, so 32 x 32 shrinks to 20 x 20 at (2, 2).
  t->SetSize(24);
  for (const TFormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.Name);
    t->LoadThumbnail(Write(c.FileName, c.Make()));
    ASSERT_FALSE(t->IsFailed);
    EXPECT_EQ(t->PictureRect(), Bounds(2, 2, 20, 20));
    auto cell = Cell(*t);
    const TProbe& p = c.Probes.front();
    // The probe position is scaled by 20 / 32, so (8, 8) lands at (2 + 5, 2 + 5); a tolerance of
    // 40 allows for the reduction averaging neighbouring pixels.
    EXPECT_TRUE(Near(PixelOf(*cell, 2 + p.At.X * 20 / 32, 2 + p.At.Y * 20 / 32), p.Colour, 40));
  }
}

TEST_F(Thumbnailer, APngWithABadChecksumShowsTheBrokenMark) {
  // Image data in several chunks; the second one's checksum is wrong.
  const auto ihdr = PngIhdr(40, 30, 8, 2);
  // 40 pixels of 3 bytes per row over 30 rows, deflated and split into 500-byte IDAT chunks; at
  // least three are needed so that chunk 1 is a middle one.
  const auto pieces = IdatChunks(Deflate(PngRows(40 * 3, 30)), 500);
  ASSERT_GE(pieces.size(), 3u);
  auto file = [&](bool damaged) {
    auto chunks = pieces;
    // Rebuilds chunk 1 from its payload (the bytes between the 8-byte length and type and the
    // 4-byte CRC), with false so that its CRC is wrong.
    if (damaged) chunks[1] = PngChunk("IDAT", std::vector<uint8_t>(pieces[1].begin() + 8, pieces[1].end() - 4), false);
    chunks.push_back(PngChunk("IEND", {}));
    return PngFile(ihdr, chunks);
  };
  for (bool factory : {false, true}) {
    SCOPED_TRACE(factory);
    // The shell would answer with opaque blue, so the broken mark with a factory can only come
    // from the pre-check.
    FShell.Make = [](SIZE s) { return MakeDib(s.cx, s.cy, [](int, int) { return 0xFF0000FFu; }); };
    auto t = Make(factory);
    EXPECT_NO_THROW(t->LoadThumbnail(Write(u"good.png", file(false))));
    EXPECT_FALSE(t->IsFailed);
    // Cleared after the good file so that only the bad file's requests count.
    FShell.Asked.clear();
    EXPECT_NO_THROW(t->LoadThumbnail(Write(u"bad.png", file(true))));
    EXPECT_TRUE(t->IsFailed);
    EXPECT_EQ(t->ImageFormat, ifPng);
    EXPECT_TRUE(FShell.Asked.empty());  // the pre-check comes first
    ExpectBrokenMark(*Cell(*t), 2);
  }
}

TEST_F(Thumbnailer, ATranslucent32BitBmpShowsOnTheBackground) {
  // Left half transparent, right half half-transparent white over the background, a
  // red stripe fully opaque; the header declares the alpha.
  const TBytes bmp = Bmp32(
      kW, kH, [](int x, int y) { return y < 4 ? kRed : kWhite; },
      [](int x, int y) -> uint8_t { return y < 4 ? 255 : x < kW / 2 ? 0 : 128; }, TBmpHeader::V5WithAlphaMask);
  // Run with and without the factory, and the shell is never asked either way, as the last check
  // shows.
  for (bool factory : {false, true}) {
    auto t = Make(factory);
    t->LoadThumbnail(Write(u"alpha.bmp", bmp));
    ASSERT_FALSE(t->IsFailed);
    auto cell = Cell(*t);
    // (40, 52) is in the fully transparent left half below the red stripe, so it shows the
    // background exactly.
    EXPECT_EQ(PixelOf(*cell, 32 + 8, 32 + 20), ToRgb(kBack));
    const TRgb back = ToRgb(kBack);
    // Alpha 128 over the background is about the mean of white and the background; a tolerance of
    // 3 covers 128 / 255 not being one half.
    const TRgb half{static_cast<uint8_t>((back.R + 255) / 2), static_cast<uint8_t>((back.G + 255) / 2),
                    static_cast<uint8_t>((back.B + 255) / 2)};
    EXPECT_TRUE(Near(PixelOf(*cell, 32 + 24, 32 + 20), half, 3));
    // (48, 33) is in the top four rows, the opaque red stripe.
    EXPECT_TRUE(Near(PixelOf(*cell, 32 + 16, 32 + 1), kRed, 2));
  }
  // A translucent BMP is never sent to the shell even with a factory, although the plain BMP of
  // the format list is.
  EXPECT_TRUE(FShell.Asked.empty());
}

// Only the first frame shows, on the background outside it and where it is transparent.
TEST_F(Thumbnailer, AGifShowsItsFirstFrameOnTheBackground) {
  // A 200 x 100 first frame at (100, 50) on a 400 x 200 screen: its left half is transparent index
  // 1 and its right half is index 0, red; the later all-blue frame must not show.
  TGifFrameFixture first;
  first.Left = 100;
  first.Top = 50;
  first.Width = 200;
  first.Height = 100;
  first.TransparentIndex = 1;
  for (int y = 0; y < first.Height; ++y)
    for (int x = 0; x < first.Width; ++x) first.Indices.push_back(x < first.Width / 2 ? 1 : 0);
  const TBytes gif = EncodeGif(400, 200, {kRed, kWhite, kBlue, kGreen}, {first, SolidFrame(0, 0, 400, 200, 2)});
  auto t = Make();
  t->LoadThumbnail(Write(u"frames.gif", gif));
  ASSERT_FALSE(t->IsFailed);
  const TRect rect = t->PictureRect();
  // 400 x 200 keeps its 2 : 1 ratio when reduced.
  ASSERT_EQ(rect.Width(), 2 * rect.Height());
  auto cell = Cell(*t);
  // Maps fractions of the placed rectangle back to screen pixels: 0.1 is x 40 or y 20, outside the
  // frame; 0.37 is x 148, in its transparent half; 0.63 is x 252, in its red half.
  auto at = [&](double fx, double fy) {
    return PixelOf(*cell, rect.Left + int(fx * rect.Width()), rect.Top + int(fy * rect.Height()));
  };
  EXPECT_EQ(at(0.1, 0.5), ToRgb(kBack));   // outside the frame
  EXPECT_EQ(at(0.5, 0.1), ToRgb(kBack));
  EXPECT_EQ(at(0.37, 0.5), ToRgb(kBack));  // its transparent half
  EXPECT_TRUE(Near(at(0.63, 0.5), kRed, 2));
}

TEST_F(Thumbnailer, A32BitBmpWithoutAlphaIsOpaque) {
  auto t = Make();
  // All fourth bytes are 0 under the 40-byte header, yet the quadrants must show at full colour,
  // not as transparent.
  t->LoadThumbnail(Write(u"noalpha.bmp", Bmp32(kW, kH, Q, [](int, int) { return 0; })));
  auto cell = Cell(*t);
  for (const TProbe& p : kQuadrantProbes) EXPECT_TRUE(Near(PixelOf(*cell, 32 + p.At.X, 32 + p.At.Y), p.Colour, 2));
}

// A 32-bit BMP's thumbnail is what the image view shows of it, reduced the same way:
// its header decides whether the fourth bytes are alpha, at every size. Both come from
// the same pixels through the same flattening and box filter, so they agree exactly.
TEST_F(Thumbnailer, A32BitBmpIsTheViewsPictureReduced) {
  TComponentPtr<TForm> form = MakeComponent<TForm>();
  auto* view = CreateComponent<TQdImageView>(form.get());
  view->SetParent(form.get());
  view->SetBounds(0, 0, 400, 300);
  view->SetColor(kBack);
  // What the view shows of a file at a rate, on fuchsia, which no pixel here is.
  auto viewed = [view](const TBytes& file, double rate) {
    auto stream = fixtures::StreamOf(file);
    view->LoadFromStream(*stream);
    if (rate < 1) view->Render(0, false, rate);
    auto shown = std::make_unique<TBitmap>();
    DrawOnBackground(*view->ImageChild().Picture().Graphic(), *shown, clFuchsia);
    return shown;
  };

  // Colours change with position, so any shift or filtering mismatch shows up as a differing
  // pixel.
  auto colour = [](int x, int y) { return TRgb{uint8_t(x * 5), uint8_t(y * 7), uint8_t((x + y) * 3)}; };
  auto gradient = [](int x, int y) { return uint8_t((x * 11 + y * 17) % 256); };  // 0 at (0, 0)
  const struct {
    const char* Name;
    TBmpHeader Header;
    std::function<uint8_t(int, int)> Alpha;
    bool Blended;
  } kinds[] = {
      {"40-byte header, fourth bytes a gradient", TBmpHeader::Info, gradient, false},
      {"V5 header with an alpha mask, alpha a gradient", TBmpHeader::V5WithAlphaMask, gradient, true},
      {"40-byte header, alpha all 0", TBmpHeader::Info, [](int, int) { return 0; }, false},
      {"40-byte header, alpha all 255", TBmpHeader::Info, [](int, int) { return 255; }, false},
      {"V5 header, alpha all 0", TBmpHeader::V5WithAlphaMask, [](int, int) { return 0; }, false},
      {"V5 header, alpha all 255", TBmpHeader::V5WithAlphaMask, [](int, int) { return 255; }, false},
  };
  // Without the frame the inner edge is 96: the reductions are to exactly 96 x 60.
  const struct {
    int Width, Height;
    double Rate;
  } sizes[] = {{48, 30, 1.0}, {192, 120, 0.5}, {288, 180, 96.0 / 288}};
  auto t = Make();
  // Without the frame the inner edge equals the 96 cell, which is what the view's rates reduce to.
  t->ShowFrame = false;
  for (const auto& kind : kinds)
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(kind.Name) + ", " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      const TBytes bmp = Bmp32(size.Width, size.Height, colour, kind.Alpha, kind.Header);
      const std::unique_ptr<TBitmap> viewedPicture = viewed(bmp, size.Rate);
      const TBitmap& expected = *viewedPicture;
      // The view blends only where the header declares alpha: (0, 0) has alpha 0.
      if (size.Rate == 1) EXPECT_EQ(PixelOf(expected, 0, 0), kind.Blended ? ToRgb(kBack) : colour(0, 0));

      t->LoadThumbnail(Write(u"alpha.bmp", bmp));
      ASSERT_FALSE(t->IsFailed);
      const TRect rect = t->PictureRect();
      // Sizes must agree before pixels can be compared one for one.
      ASSERT_EQ(rect.Width(), expected.Width());
      ASSERT_EQ(rect.Height(), expected.Height());
      auto cell = Cell(*t);
      int differing = 0;
      std::string first;
      for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
          const TRgb seen = PixelOf(*cell, rect.Left + x, rect.Top + y), want = PixelOf(expected, x, y);
          if (seen == want) continue;
          // Only the first mismatch is described; the count tells how many there are.
          if (differing++ == 0)
            first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(seen.R) + "," +
                    std::to_string(seen.G) + "," + std::to_string(seen.B) + " for " + std::to_string(want.R) +
                    "," + std::to_string(want.G) + "," + std::to_string(want.B);
        }
      EXPECT_EQ(differing, 0) << first;
    }
}

// ---------------------------------------------------------------------------
// The shell's thumbnails

TEST_F(Thumbnailer, TheShellIsAskedForTheInnerEdgeOfTheRasterFormats) {
  // The shell answers half as wide and a quarter as tall as asked, so the picture's size proves it
  // came from the shell and not from the 8 x 8 file.
  FShell.Make = [](SIZE s) { return MakeDib(s.cx / 2, s.cy / 4, [](int, int) { return 0xFF0000FFu; }); };
  auto t = Make(true);
  struct Case {
    bool frame;
    int width;
    int asked;
  };
  // The size asked for is the inner edge: 96 without a frame, 96 - 2 * 2 = 92, and 96 - 2 * 5 =
  // 86.
  for (const Case& c : {Case{false, 2, 96}, Case{true, 2, 92}, Case{true, 5, 86}}) {
    t->ShowFrame = c.frame;
    t->FrameWidth = c.width;
    FShell.Asked.clear();
    const String path = Write(u"p.png", Solid(kRed, 8, 8));
    t->LoadThumbnail(path);
    ASSERT_EQ(FShell.Asked.size(), 1u);
    EXPECT_EQ(FShell.Asked[0].cx, c.asked);
    EXPECT_EQ(FShell.Asked[0].cy, c.asked);
    EXPECT_EQ(FShell.Files.back(), path);
    EXPECT_FALSE(t->IsFailed);
    // The shell's picture, not the file's red.
    EXPECT_EQ(t->Picture().Width(), c.asked / 2);
    EXPECT_EQ(t->Picture().Height(), c.asked / 4);
    // The centre (48, 48) lies inside the shell's picture at every size; for 86 that is 43 x 21
    // placed at (26, 37). The shell's opaque blue must show exactly.
    EXPECT_TRUE(Near(PixelOf(*Cell(*t), 48, 48), kBlue, 0));
  }
  // Each handle given out is deleted.
  for (HBITMAP given : FShell.Given) EXPECT_EQ(GetObjectType(given), 0u);
}

TEST_F(Thumbnailer, OnlyTheCommonRasterFormatsGoToTheShell) {
  FShell.Make = [](SIZE s) { return MakeDib(s.cx, s.cy, [](int, int) { return 0xFFFFFF00u; }); };
  auto t = Make(true);
  for (const TFormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.Name);
    FShell.Asked.clear();
    t->LoadThumbnail(Write(c.FileName, c.Make()));
    // Only BMP, GIF, JPEG, PNG and TIFF go to the shell, whose answer fills the 92 inner edge; the
    // others are decoded here and stay 32 x 32 at (32, 32).
    const bool shell = c.Format == ifBmp || c.Format == ifGif || c.Format == ifJpeg || c.Format == ifPng ||
                       c.Format == ifTiff;
    EXPECT_EQ(FShell.Asked.size(), shell ? 1u : 0u);
    EXPECT_EQ(t->PictureRect(), shell ? Bounds(2, 2, 92, 92) : Bounds(32, 32, 32, 32));
  }
}

TEST_F(Thumbnailer, TranslucentShellPicturesShowOnTheBackground) {
  FShell.Make = [](SIZE s) {
    // The left half is fully transparent black and the right half opaque red.
    return MakeDib(s.cx, s.cy, [&](int x, int) { return x < s.cx / 2 ? 0x00000000u : 0xFFFF0000u; });
  };
  auto t = Make(true);
  t->LoadThumbnail(Write(u"p.jpg", EncodeJpeg(kW, kH, Q)));
  ASSERT_FALSE(t->IsFailed);
  auto cell = Cell(*t);
  // The picture starts at x 2 and is 92 wide: x 20 is in the transparent half and x 70 in the red
  // one.
  EXPECT_TRUE(IsBack(*cell, 20, 48));
  EXPECT_TRUE(Near(PixelOf(*cell, 70, 48), kRed, 0));
}

// The shell's bitmap has no header to tell: its fourth bytes are alpha when a pixel is
// translucent, at the asked size and when a larger one is box-filtered down; all 0 or
// all 255, the colours show as they are.
TEST_F(Thumbnailer, TheShellsTranslucentPixelsAreBlendedAtEverySize) {
  const TRgb back = ToRgb(kBack);
  // Blends with rounding, (f * a + b * (255 - a) + 127) / 255, which gives the colour alpha 128
  // should show over the background.
  auto over = [&back](TRgb c, unsigned a) {
    auto mix = [a](uint8_t f, uint8_t b) { return uint8_t((f * a + b * (255 - a) + 127) / 255); };
    return TRgb{mix(c.R, back.R), mix(c.G, back.G), mix(c.B, back.B)};
  };
  // Red on the left, blue on the right, each half of its own alpha.
  const struct {
    const char* Name;
    uint8_t Left, Right;
    TRgb ShownLeft, ShownRight;
  } kinds[] = {
      {"translucent", 0, 128, back, over(kBlue, 128)},
      {"alpha all 0", 0, 0, kRed, kBlue},
      {"alpha all 255", 255, 255, kRed, kBlue},
  };
  // The fourth bytes count as alpha only when they differ: transparent and half-transparent halves
  // blend, while all 0 or all 255 show the colours as they are.
  auto t = Make(true);
  for (const auto& kind : kinds)
    for (const int edge : {92, 184}) {  // the asked inner edge, and twice it
      SCOPED_TRACE(std::string(kind.Name) + ", " + std::to_string(edge));
      // The maker ignores the asked size and answers edge x edge, so 184 goes through the box
      // filter down to 92.
      FShell.Make = [&kind, edge](SIZE) {
        return MakeDib(edge, edge, [&kind, edge](int x, int) {
          return x < edge / 2 ? uint32_t{kind.Left} << 24 | 0xFF0000u : uint32_t{kind.Right} << 24 | 0x0000FFu;
        });
      };
      t->LoadThumbnail(Write(u"p.jpg", EncodeJpeg(kW, kH, Q)));
      ASSERT_FALSE(t->IsFailed);
      ASSERT_EQ(t->PictureRect(), Bounds(2, 2, 92, 92));
      auto cell = Cell(*t);
      // Samples a quarter and three quarters across the 92-wide picture, x = 25 and x = 71, each
      // well inside its half.
      const TRgb left = PixelOf(*cell, 2 + 23, 48), right = PixelOf(*cell, 2 + 69, 48);
      EXPECT_TRUE(Near(left, kind.ShownLeft, 2)) << int(left.R) << "," << int(left.G) << "," << int(left.B);
      EXPECT_TRUE(Near(right, kind.ShownRight, 2)) << int(right.R) << "," << int(right.G) << "," << int(right.B);
    }
}

TEST_F(Thumbnailer, ShellFailuresShowTheBrokenMark) {
  // An error, ERROR_NOT_SUPPORTED as an HRESULT, and success with no bitmap all count as failures.
  const std::pair<const char*, std::function<void()>> failures[] = {
      {"an error", [&] { FShell.Result = E_FAIL; }},
      {"no thumbnail handler", [&] { FShell.Result = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED); }},
      {"success without a bitmap", [&] { FShell.Result = S_OK, FShell.Make = nullptr; }},
  };
  for (const auto& [name, fail] : failures) {
    SCOPED_TRACE(name);
    // Resets the whole shell state so one failure's settings do not carry into the next.
    FShell = {};
    fail();
    auto t = Make(true);
    EXPECT_NO_THROW(t->LoadThumbnail(Write(u"p.gif", GifOfQuadrants())));
    // One request and IsFailed together mean the GIF is not decoded here after the shell fails.
    EXPECT_EQ(FShell.Asked.size(), 1u);
    EXPECT_TRUE(t->IsFailed);
    ExpectBrokenMark(*Cell(*t), 2);
  }
}

TEST_F(Thumbnailer, AShellDotCountsAsNoThumbnailAndTheFileIsDecodedHere) {
  for (int edge : {1, 0}) {
    SCOPED_TRACE(edge);
    FShell = {};
    // A 1 x 1 opaque black answer counts as no thumbnail: the PNG is then decoded here and shows
    // its quadrants at (32, 32).
    FShell.Make = [edge](SIZE) { return MakeDib(1, edge == 1 ? 1 : 1, [](int, int) { return 0xFF000000u; }); };
    auto t = Make(true);
    t->LoadThumbnail(Write(u"p.png", EncodePng(kW, kH, Q, [](int, int) { return 255; })));
    EXPECT_EQ(FShell.Asked.size(), 1u);
    EXPECT_FALSE(t->IsFailed);
    auto cell = Cell(*t);
    for (const TProbe& p : kQuadrantProbes) EXPECT_TRUE(Near(PixelOf(*cell, 32 + p.At.X, 32 + p.At.Y), p.Colour, 2));
    // The dot's handle is deleted as well.
    for (HBITMAP given : FShell.Given) EXPECT_EQ(GetObjectType(given), 0u);
  }
}

TEST_F(Thumbnailer, TheSystemShellGivesARealThumbnail) {
  // Wine's factory answers with a dot; the file is then decoded here. A shell with
  // real thumbnails gives its own, of the same colours.
  TQdThumbnailer t;
  t.BackgroundColor = kBack;
  for (const TFormatCase& c : FormatCases()) {
    if (c.Format != ifPng && c.Format != ifJpeg && c.Format != ifBmp) continue;
    SCOPED_TRACE(c.Name);
    t.LoadThumbnail(Write(c.FileName, c.Make()));
    ASSERT_FALSE(t.IsFailed);
    const TRect r = t.PictureRect();
    // The system's answer or the local decode must be at least 32 wide. Probes are scaled from 32
    // x 32 to the placed rectangle, with 8 more tolerance than the format's own.
    ASSERT_GE(r.Width(), kW);
    auto cell = Cell(t);
    for (const TProbe& p : c.Probes)
      EXPECT_TRUE(Near(PixelOf(*cell, r.Left + p.At.X * r.Width() / kW, r.Top + p.At.Y * r.Height() / kH), p.Colour,
                       c.Tolerance + 8));
  }
}

// ---------------------------------------------------------------------------
// Icon mode

TEST_F(Thumbnailer, GetThumbnailIconGivesCursorIconsAndElseTheSystemIndex) {
  auto t = Make();
  TIcon icon;
  t->LoadIcon(Write(u"a.kptxt", {'h', 'i'}));
  // For a file that is not an icon, GetThumbnailIcon returns the system index and leaves the icon
  // empty.
  EXPECT_EQ(t->GetThumbnailIcon(icon), t->IconIndex);
  EXPECT_GE(t->IconIndex, 0);
  EXPECT_TRUE(icon.Empty());

  // An empty .ico gives no icon either, only the index.
  t->LoadIcon(Write(u"empty.ico", {}));
  EXPECT_EQ(t->GetThumbnailIcon(icon), t->IconIndex);
  EXPECT_TRUE(icon.Empty());

  // A picture format that is no icon: its extension's icon.
  t->LoadIcon(Write(u"a.png", Solid(kRed, 4, 4)));
  EXPECT_EQ(t->ImageFormat, ifPng);
  EXPECT_EQ(t->GetThumbnailIcon(icon), t->IconIndex);
  EXPECT_TRUE(icon.Empty());

  struct Case {
    const char16_t* name;
    TBytes bytes;
    int size;     // thumbnailer's cell
    int edge;     // of the icon handed out
  };
  const Case cases[] = {
      {u"a.ico", IconOf(1, 0xFF0000), 96, 32},
      {u"a.cur", IconOf(2, 0x00FF00), 96, 32},
      {u"a.ani", AniOf(0x0000FF), 96, 32},
      {u"b.ico", IconOf(1, 0xFF0000), 16, 16},  // shrunk to the cell
      {u"b.ani", AniOf(0x0000FF), 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    t->SetSize(c.size);
    t->LoadIcon(Write(c.name, c.bytes));
    TIcon out;
    // Icon formats return 0 and fill the icon: 32 pixels in a 96 cell, and shrunk to 16 in a 16
    // cell.
    EXPECT_EQ(t->GetThumbnailIcon(out), 0);
    ASSERT_FALSE(out.Empty());
    EXPECT_EQ(out.Width(), c.edge);
  }
}

TEST_F(Thumbnailer, IconModeRaisesForFilesItCannotReadAndThenShowsTheMark) {
  auto t = Make();
  TBytes cut = IconOf(1, 0xFF0000);
  // Half of a valid icon file, so it cannot be read.
  cut.resize(cut.size() / 2);
  EXPECT_THROW(t->LoadIcon(Write(u"cut.ico", cut)), Exception);
  EXPECT_TRUE(t->IsFailed);
  TIcon icon;
  // After the failure, 0 with an icon as wide as the cell, the broken mark.
  EXPECT_EQ(t->GetThumbnailIcon(icon), 0);
  ASSERT_FALSE(icon.Empty());
  EXPECT_EQ(icon.Width(), t->Size());

  // A missing file raises in icon mode, while LoadThumbnail shows a deleted file's icon without
  // raising.
  EXPECT_THROW(t->LoadIcon(FDir + u"\\missing.ico"), Exception);
}

// ---------------------------------------------------------------------------
// Bad input

std::vector<TBytes> Damaged(const TBytes& whole, std::mt19937& random) {
  std::vector<TBytes> out;
  // Cuts at fixed lengths and at fractions of the file, skipped when not shorter than it; then 12
  // copies with 1 + round % 4 bytes overwritten at random.
  for (size_t keep : {size_t(4), size_t(20), whole.size() / 3, whole.size() / 2, whole.size() - 7})
    if (keep < whole.size()) out.emplace_back(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(keep));
  for (int round = 0; round < 12; ++round) {
    TBytes bytes = whole;
    for (int flips = 0; flips < 1 + round % 4; ++flips)
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    out.push_back(std::move(bytes));
  }
  return out;
}

TEST_F(Thumbnailer, TruncatedAndCorruptFilesNeverCrash) {
  // A fixed seed makes the damaged files the same on every run.
  std::mt19937 random(20261214);
  auto t = Make(false);
  for (const TFormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.Name);
    for (const TBytes& bytes : Damaged(c.Make(), random)) {
      const String path = Write(c.FileName, bytes);
      // A throw is allowed only with IsFailed set; drawing and icon mode must still run on
      // whatever state is left.
      try {
        t->LoadThumbnail(path);
      } catch (const Exception&) {
        EXPECT_TRUE(t->IsFailed);
      }
      Cell(*t);
      try {
        t->LoadIcon(path);
      } catch (const Exception&) {
        EXPECT_TRUE(t->IsFailed);
      }
      TIcon icon;
      t->GetThumbnailIcon(icon);
    }
  }
}

// Decoded reduced or not, a JPEG that ends early is a failure, not a grey or black
// picture.
TEST_F(Thumbnailer, AJpegThatEndsEarlyShowsTheBrokenMark) {
  auto t = Make(false);
  for (const int side : {40, 400}) {
    SCOPED_TRACE(side);
    const TBytes whole = EncodeJpeg(side, side * 3 / 4, Q);
    // Two thirds of the file; the 400 side exceeds the 92 inner edge and is reduced while decoded,
    // while the 40 side is not.
    const String path = Write(u"cut.jpg", TBytes(whole.begin(), whole.begin() + ptrdiff_t(whole.size() * 2 / 3)));
    EXPECT_THROW(t->LoadThumbnail(path), EInvalidGraphic);
    EXPECT_TRUE(t->IsFailed);
  }
}

TEST_F(Thumbnailer, HugeDeclaredSizesAllocateNothingLarge) {
  TBytes bmp = EncodeBmp(4, 4, Q);
  bmp[18] = bmp[22] = 0x60;  // 30048 x 30048
  bmp[19] = bmp[23] = 0x75;
  TBytes png = EncodePng(4, 4, Q, [](int, int) { return 255; });
  png[18] = png[22] = 0xEA;  // 60000 x 60000 (the header's CRC is wrong now as well)
  png[19] = png[23] = 0x60;
  TBytes bmp32 = Bmp32(4, 4, Q, [](int, int) { return 255; });
  bmp32[18] = bmp32[22] = 0x60;
  bmp32[19] = bmp32[23] = 0x75;
  // Peak pagefile use over the loads must grow by under 256 MiB, far below a buffer for 30048 x
  // 30048 pixels.
  PROCESS_MEMORY_COUNTERS before{}, after{};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before)));
  for (bool factory : {false, true}) {
    auto t = Make(factory);
    // With a factory the shell answers with a dot, so the files still go to decoding here.
    FShell.Make = [](SIZE) { return MakeDib(1, 1, [](int, int) { return 0xFF000000u; }); };
    for (const auto& [name, bytes] : {std::pair{u"huge.bmp", bmp}, std::pair{u"huge.png", png},
                                      std::pair{u"huge32.bmp", bmp32}}) {
      SCOPED_TRACE(ToUtf8(name));
      try {
        t->LoadThumbnail(Write(name, bytes));
      } catch (const Exception&) {
      }
      // Whether or not it raised, each file ends failed and shows the broken mark.
      EXPECT_TRUE(t->IsFailed);
      ExpectBrokenMark(*Cell(*t), 2);
    }
  }
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after)));
  EXPECT_LT(after.PeakPagefileUsage - before.PeakPagefileUsage, SIZE_T{256} << 20);
}

TEST_F(Thumbnailer, AFileDeletedMeanwhileShowsItsIcon) {
  auto t = Make();
  const String path = Write(u"gone.png", Solid(kRed, 4, 4));
  // Deleted between writing and loading, so only the name and extension remain.
  DeleteFileW(W(path));
  EXPECT_NO_THROW(t->LoadThumbnail(path));
  EXPECT_TRUE(t->IsFailed);
  // The missing file has size 0, yet the cell still gets something painted.
  EXPECT_EQ(t->FileSize, 0);
  const TRect painted = Painted(*Cell(*t), 2);
  EXPECT_FALSE(painted.IsEmpty());
  EXPECT_THROW(t->LoadIcon(path), Exception);
}

// ---------------------------------------------------------------------------
// The worker's path

TEST_F(Thumbnailer, LoadingRunsOnAnotherThreadWithoutTimers) {
  // Counts every timer made while loading; loading must make none.
  std::atomic<int> timers = 0;
  TTimerFactory old = SetTimerFactory([&timers] {
    ++timers;
    return std::make_unique<TManualTimer>();
  });
  FShell.Make = [](SIZE s) { return MakeDib(s.cx, s.cy, [](int, int) { return 0xFF00FF00u; }); };
  auto t = Make(true);
  std::vector<String> files;
  for (const TFormatCase& c : FormatCases()) files.push_back(Write(c.FileName, c.Make()));
  for (size_t i = 0; i < files.size(); ++i) {
    // Stays false if any load throws; the catch keeps the exception inside the thread, because one
    // escaping std::thread would end the process.
    bool loaded = false;
    std::thread worker([&] {
      // The worker joins the multithreaded apartment, unlike the test thread's apartment-threaded
      // one.
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      try {
        t->LoadThumbnail(files[i]);
        t->LoadIcon(files[i]);
        t->LoadThumbnail(files[i]);
        loaded = true;
      } catch (...) {
      }
      CoUninitialize();
    });
    // Joined before any check, so the thumbnailer's state is read only after the worker is done.
    worker.join();
    EXPECT_TRUE(loaded) << ToUtf8(files[i]);
    EXPECT_FALSE(t->IsFailed);
    EXPECT_FALSE(Painted(*Cell(*t), 2).IsEmpty());
  }
  // Restores the previous factory before the count is checked.
  SetTimerFactory(old);
  EXPECT_EQ(timers, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Large pictures reduced as they are decoded

namespace {

// A truecolour PNG, Adam7-interlaced when asked: the passes' rows, each with filter byte 0.
TBytes TruecolourPng(int AWidth, int AHeight, const TPixelFunction& APixel, bool AInterlaced) {
  // Each Adam7 pass as starting column, starting row, column step and row step; a pass starting
  // beyond the width is skipped, as pass 2 at column 4 is for a 3-wide image.
  static const int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};  // column, row, steps
  static const int kWhole[1][4] = {{0, 0, 1, 1}};
  PngTest::Bytes raw;
  for (const auto& p : AInterlaced ? std::span<const int[4]>(kAdam7) : std::span<const int[4]>(kWhole)) {
    if (p[0] >= AWidth) continue;  // a pass without columns has no rows either
    for (int y = p[1]; y < AHeight; y += p[3]) {
      // Each scanline begins with filter type 0, none.
      raw.push_back(0);
      for (int x = p[0]; x < AWidth; x += p[2]) {
        const TRgb c = APixel(x, y);
        raw.insert(raw.end(), {c.R, c.G, c.B});
      }
    }
  }
  // Bit depth 8, colour type 2 (truecolour), and interlace method 1 for Adam7.
  return PngTest::MakePng(AWidth, AHeight, 8, 2, raw, {}, {}, AInterlaced ? 1 : 0);
}

// What the list showed before: the whole picture flattened on the background, reduced by
// the box filter to about the inner edge, then drawn into its place by GDI+.
std::unique_ptr<TBitmap> FullSizeThumbnail(int AWidth, int AHeight, const std::function<TRgb(int, int)>& AFlat,
                                           int AEdge, TColor ABack) {
  TBitmap flat(AWidth, AHeight, pf24bit);
  for (int y = 0; y < AHeight; ++y) {
    uint8_t* row = flat.ScanLine(y);
    for (int x = 0; x < AWidth; ++x) {
      const TRgb c = AFlat(x, y);
      row[3 * x] = c.B;
      row[3 * x + 1] = c.G;
      row[3 * x + 2] = c.R;
    }
  }
  // The same target size the thumbnailer computes, from the same helper.
  const TSize target = ThumbnailTargetSize(AWidth, AHeight, AEdge);
  TBitmap reduced;
  // The larger of the two ratios, capped at 1 so small pictures are not enlarged; 640 x 480 into
  // 92 gives 92 x 69, and both ratios come to 0.14375.
  const double rate = std::max(double(target.cx) / AWidth, double(target.cy) / AHeight);
  ShrinkTurnedBitmap(flat, reduced, 0, false, std::min(rate, 1.0));
  auto result = std::make_unique<TBitmap>(target.cx, target.cy, pf24bit);
  TCanvas& canvas = result->Canvas();
  canvas.Brush().SetColor(ABack);
  canvas.FillRect(Rect(0, 0, target.cx, target.cy));
  TSynPicture picture;
  // If the shrink leaves the bitmap empty, the unreduced flat picture is drawn instead.
  picture.Assign(reduced.Empty() ? flat : reduced);
  // Drawn into the target rectangle, so any size still left over is resampled here.
  picture.Draw(canvas, Rect(0, 0, target.cx, target.cy));
  GdiFlush();
  return result;
}

bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int y = 0; y < A.Height(); ++y)
    if (std::memcmp(A.ScanLine(y), B.ScanLine(y), size_t(A.Width()) * 3) != 0) return false;
  return true;
}

TRgb Noise(int x, int y) {
  // A fixed position hash, so neighbouring pixels differ and any averaging mismatch shows.
  const unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
  return TRgb{uint8_t(h >> 8), uint8_t(x * 255 / 997), uint8_t(h >> 19)};
}

}  // namespace

TEST_F(Thumbnailer, ReducingWhileDecodingKeepsThePixelsOfTheFullSizeReduction) {
  const TRgb back = ToRgb(kBack);
  auto blend = [](uint8_t c, uint8_t b, unsigned a) { return uint8_t((c * a + b * (255 - a) + 127) / 255); };
  auto alphaOf = [](int x, int y) { return uint8_t((x * 7 + y * 3) % 256); };
  struct TGifCase {
    int Width, Height;
    bool Interlaced;
  };
  struct TCase {
    const char16_t* Name;
    int Width, Height;
    TBytes Bytes;
    std::function<TRgb(int, int)> Flat;  // the picture on the background
  };
  std::vector<TCase> cases;
  // Wide, tall and odd sizes, plus 150 x 100, which still exceeds both the 92 and the 96 edge.
  for (const auto& [w, h] : {std::pair{640, 480}, {1001, 333}, {97, 1203}, {150, 100}})
    cases.push_back({u"opaque.png", w, h, TruecolourPng(w, h, Noise, false), Noise});
  cases.push_back({u"alpha.png", 517, 333, EncodePng(517, 333, Noise, alphaOf), [&](int x, int y) {
                     const TRgb c = Noise(x, y);
                     const unsigned a = alphaOf(x, y);
                     return TRgb{blend(c.R, back.R, a), blend(c.G, back.G, a), blend(c.B, back.B, a)};
                   }});
  cases.push_back({u"interlaced.png", 413, 251, TruecolourPng(413, 251, Noise, true), Noise});
  const std::vector<TRgb> palette = {kRed, kGreen, kBlue, kWhite, TRgb{10, 20, 30}, TRgb{200, 100, 50}};
  for (const TGifCase g : {TGifCase{403, 251, false}, TGifCase{300, 1001, true}, TGifCase{90, 60, false}}) {
    TGifFrameFixture first;
    first.Left = 7;
    first.Top = 5;
    // The first frame is inset from the screen so its border shows the background, and index 4 is
    // transparent.
    first.Width = g.Width - 20;
    first.Height = g.Height - 9;
    first.TransparentIndex = 4;
    first.Interlaced = g.Interlaced;
    for (int y = 0; y < first.Height; ++y)
      for (int x = 0; x < first.Width; ++x) first.Indices.push_back(uint8_t((x / 3 + y / 5) % 6));
    // What the screen must show: background outside the frame or at the transparent index, else
    // the palette colour.
    auto flat = [=](int x, int y) {
      const int fx = x - first.Left, fy = y - first.Top;
      if (fx < 0 || fy < 0 || fx >= first.Width || fy >= first.Height) return back;
      const int index = first.Indices[size_t(fy) * first.Width + fx];
      return index == first.TransparentIndex ? back : palette[index];
    };
    // A second frame that covers everything: only the first shows.
    cases.push_back({g.Interlaced ? u"interlaced.gif" : u"transparent.gif", g.Width, g.Height,
                     EncodeGif(g.Width, g.Height, palette, {first, SolidFrame(0, 0, g.Width, g.Height, 2)}), flat});
  }
  auto t = Make();
  // With and without the frame, so the inner edge is 92 and then 96.
  for (const bool frame : {true, false}) {
    t->ShowFrame = frame;
    for (const TCase& c : cases) {
      SCOPED_TRACE(ToUtf8(c.Name) + " " + std::to_string(c.Width) + "x" + std::to_string(c.Height));
      t->LoadThumbnail(Write(c.Name, c.Bytes));
      ASSERT_FALSE(t->IsFailed);
      const auto expected =
          FullSizeThumbnail(c.Width, c.Height, c.Flat, ThumbnailInnerEdge(t->Size(), frame, t->FrameWidth), kBack);
      // Exact equality: reducing while decoding must give the same bytes as flattening, shrinking
      // and drawing at full size.
      EXPECT_TRUE(SamePixels(t->Picture(), *expected));
    }
  }
}

// ---------------------------------------------------------------------------
// PNG checked while decoded

namespace {

enum class TOutcome { Thumbnail, BrokenMark, Raises };

// Turns an outcome into text so that mismatches print readable names.
const char* Name(TOutcome AOutcome) {
  switch (AOutcome) {
    case TOutcome::Thumbnail: return "thumbnail";
    case TOutcome::BrokenMark: return "broken mark";
    default: return "raises";
  }
}

// What the steps one after another make of a PNG: the pre-check over the whole image data,
// then the decoder.
TOutcome CheckThenDecode(const std::vector<uint8_t>& AFile) {
  TMemoryStream stream;
  stream.LoadFromBytes(AFile.data(), AFile.size());
  // The pre-check alone decides on the broken mark; only a file it passes goes on to the decoder.
  if (IsBrokenImage(stream, ifPng)) return TOutcome::BrokenMark;
  stream.SetPosition(0);
  std::vector<uint8_t> row;
  try {
    // Rows go into one reused buffer and are dropped; only whether decoding throws matters.
    DecodePngOnBackgroundBgrRows(
        stream, {},
        [&row](int width, int) {
          row.resize(size_t(width) * 3);
          return TPngRowSink{[&row] { return row.data(); }, [] {}};
        },
        int64_t(1) << 29);
  } catch (const Exception&) {
    return TOutcome::Raises;
  }
  return TOutcome::Thumbnail;
}

// Filtered rows that deflate codes rather than stores.
std::vector<uint8_t> PatternRows(int ARowBytes, int AHeight) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < AHeight; ++y) {
    raw.push_back(0);
    // x * x / 7 + y * 3 changes along and down the rows, so deflate codes the data rather than
    // storing it.
    for (int x = 0; x < ARowBytes; ++x) raw.push_back(uint8_t(x * x / 7 + y * 3));
  }
  return raw;
}

}  // namespace

TEST_F(Thumbnailer, APngCheckedWhileDecodedEndsAsTheCheckBeforeDecodingDid) {
  using TChunks = std::vector<std::vector<uint8_t>>;
  const int w = 120, h = 90;
  const auto ihdr = PngIhdr(w, h, 8, 2);
  // 120 pixels of 3 bytes per row, 90 rows.
  const auto rows = PatternRows(w * 3, h);
  const auto zdata = Deflate(rows);
  auto idat = [](const std::vector<uint8_t>& AData) { return PngChunk("IDAT", AData); };
  auto file = [&](TChunks AChunks, bool AEnd = true) {
    if (AEnd) AChunks.push_back(PngChunk("IEND", {}));
    return PngFile(ihdr, AChunks);
  };
  auto split = [&](const std::vector<uint8_t>& AData) { return IdatChunks(AData, 300); };
  // Rebuilds one chunk from its payload, with false so that its CRC is wrong.
  auto withBadCrc = [&](TChunks AChunks, size_t AIndex) {
    AChunks[AIndex] = PngChunk("IDAT", std::vector<uint8_t>(AChunks[AIndex].begin() + 8, AChunks[AIndex].end() - 4),
                               false);
    return AChunks;
  };
  auto changed = [](std::vector<uint8_t> AData, size_t AAt, uint8_t AXor) {
    AData[AAt] ^= AXor;
    return AData;
  };
  auto cut = [](std::vector<uint8_t> ABytes, size_t ALess) {
    ABytes.resize(ABytes.size() - ALess);
    return ABytes;
  };
  const TChunks pieces = split(zdata);
  ASSERT_GE(pieces.size(), 4u);
  // Keeps the zlib stream's 4-byte Adler-32 trailer apart, so cases can put it into chunks of its
  // own.
  const std::vector<uint8_t> body(zdata.begin(), zdata.end() - 4);  // without the checksum
  std::vector<uint8_t> badFilter = rows;
  // The filter byte of row 40 starts at (w * 3 + 1) * 40; 5 is no valid PNG filter type.
  badFilter[size_t(w * 3 + 1) * 40] = 5;
  // Three rows more than the header declares.
  std::vector<uint8_t> moreRows = PatternRows(w * 3, h + 3);

  // The pre-check turns damage inside the image data into the broken mark. A bad CRC on the last
  // chunk, a missing checksum, a bad filter or a cut file raise from the decoder. Damage neither
  // step reaches still gives a thumbnail.
  const struct {
    const char* Name;
    std::vector<uint8_t> File;
    TOutcome Expected;
  } cases[] = {
      {"whole", file(pieces), TOutcome::Thumbnail},
      {"one chunk", file({idat(zdata)}), TOutcome::Thumbnail},
      {"no end chunk", file(pieces, false), TOutcome::Thumbnail},
      {"a bad CRC on a chunk in the middle", file(withBadCrc(pieces, 1)), TOutcome::BrokenMark},
      {"a bad CRC on the last chunk", file(withBadCrc(pieces, pieces.size() - 1)), TOutcome::Raises},
      {"damaged deflate data", file(split(changed(zdata, zdata.size() / 3, 0x5A))), TOutcome::BrokenMark},
      {"a wrong deflate checksum", file(split(changed(zdata, zdata.size() - 1, 1))), TOutcome::BrokenMark},
      {"the checksum in a chunk of its own, wrong",
       file({idat(body), idat(changed(std::vector<uint8_t>(zdata.end() - 4, zdata.end()), 0, 1))}),
       TOutcome::Thumbnail},
      {"the checksum in a chunk of its own", file({idat(body), idat({zdata.end() - 4, zdata.end()})}),
       TOutcome::Thumbnail},
      {"the checksum missing", file({idat(body)}), TOutcome::Raises},
      // The decoder reads one piece past the rows; a chunk after that is not its business.
      {"the checksum over two chunks, the second's CRC wrong",
       file({idat(body), idat({zdata.end() - 4, zdata.end() - 2}),
             PngChunk("IDAT", {zdata.end() - 2, zdata.end()}, false)}),
       TOutcome::Thumbnail},
      {"the checksum over two chunks, the first's CRC wrong",
       file({idat(body), PngChunk("IDAT", {zdata.end() - 4, zdata.end() - 2}, false),
             idat({zdata.end() - 2, zdata.end()})}),
       TOutcome::Raises},
      {"rows missing", file(split(Deflate(PatternRows(w * 3, h - 2)))), TOutcome::BrokenMark},
      {"rows to spare", file(split(Deflate(moreRows))), TOutcome::Thumbnail},
      {"a bad filter", file(split(Deflate(badFilter))), TOutcome::Raises},
      {"cut inside the image data", cut(file(pieces, false), 500), TOutcome::Raises},
      {"cut before the last CRC", cut(file(pieces, false), 4), TOutcome::Raises},
      {"a bad CRC on a text chunk before the image data",
       file([&] {
         TChunks c = pieces;
         c.insert(c.begin(), PngChunk("tEXt", {'a', 0, 'b'}, false));
         return c;
       }()),
       TOutcome::Thumbnail},
      {"interlaced", TruecolourPng(w, h, Noise, true), TOutcome::Thumbnail},
  };
  auto t = Make(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The steps one after another say so too.
    ASSERT_EQ(Name(CheckThenDecode(c.File)), std::string(Name(c.Expected)));
    // A thumbnail unless IsFailed is set or the load throws; a throw must also leave IsFailed set.
    TOutcome outcome = TOutcome::Thumbnail;
    try {
      t->LoadThumbnail(Write(u"p.png", c.File));
      if (t->IsFailed) outcome = TOutcome::BrokenMark;
    } catch (const Exception&) {
      EXPECT_TRUE(t->IsFailed);
      outcome = TOutcome::Raises;
    }
    EXPECT_EQ(Name(outcome), std::string(Name(c.Expected)));
    // A broken mark must also look like one in the drawn cell.
    if (outcome == TOutcome::BrokenMark) ExpectBrokenMark(*Cell(*t), 2);
  }
}
