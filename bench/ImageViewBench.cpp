// The image view:
// 1. time to show a 4000 x 3000 JPEG fitted to a 1280 x 800 view (load, fit, first paint)
//    next to libjpeg-turbo decoding the same file alone into fresh memory, in the same run
//    (goal <= 1.2x);
// 2. peak memory while a 20000 x 20000 opaque PNG is shown fitted and then turned by 90,
//    next to its decoded 24-bit bitmap plus one screen (goal <= 1.0x). The PNG is written
//    row by row under the temp folder and kept for the next run.
// 3. a flat GIF and a flat PNG of the same size (10000 x 10000 by default, "gif SIDE" for
//    another), each shown fitted in a process of its own, in turns: GIF / PNG for the time
//    until shown and for the peak memory above the process's start (goal <= 1.5 each).
//    Both files are written under the temp folder and kept for the next run.
// 4. full paints of an 8000 x 8000 still GIF and of a 3000 x 3000 animation's frame after
//    its first step, each next to the same pixels as a 32-bit bitmap with alpha drawn the
//    same way: GIF / bitmap for the median paint time (goal <= 1.1 each: a GIF's rows,
//    looked up from its colour indices, cost little more than a copy of the bitmap's).
// 5. the same 12000 x 12000 pixels as an opaque PNG and as a 24-bit BMP, each shown at
//    100 % in a process of its own: the median time of a paint of a 640 x 480 area after
//    a scroll step (goal PNG / BMP <= 1.5) and the PNG's peak memory over its 24-bit
//    pixel bytes (goal <= 1.5). Both files are kept under the temp folder.
// Pass "jpeg", "png", "gif", "gifpaint" or "pngpaint" to run one part only.
#include <windows.h>
#include <gif_lib.h>
#include <psapi.h>
#include <shellapi.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "QdUnits/image/QdImageView.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"
#include "platform/base/WorkerPool.h"
#include "platform/pictures/JpegDecoder.h"
#include "platform/pictures/JpegImage.h"
#include "QdUnits/image/QdImageViewUtils.h"
#include "QdUnits/image/QdBitmapOps.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "tests/app/window/ChildOutput.h"
#include "platform/pictures/GifImage.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/pictures/CodecFixtures.h"

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

String TempFile(const char16_t* name) {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return ToString(buf, n) + name;
}

struct TViewForm {
  TForm* Form = nullptr;
  TQdImageView* View = nullptr;
  TViewForm() {
    Form = Application().CreateForm<TForm>();
    Form->SetBounds(0, 0, 1400, 900);
    Form->SetClientSize(1280, 800);
    View = CreateComponent<TQdImageView>(Form);
    View->SetParent(Form);
    View->SetBounds(0, 0, 1280, 800);
    Form->Show();
    Application().ProcessMessages();
  }
  ~TViewForm() { Form->Free(); }
  void Paint() {
    View->Repaint();
    GdiFlush();
  }
};

// Load, fit and paint next to the decoder alone; the ratio of the medians.
double JpegRun() {
  const int w = 4000, h = 3000;
  const fixtures::TBytes jpeg = fixtures::EncodeJpeg(w, h, [](int x, int y) {
    return fixtures::TRgb{uint8_t(x * 255 / 4000), uint8_t(y * 255 / 3000), uint8_t((x ^ y) & 0xFF)};
  });
  std::printf("JPEG %d x %d, %zu bytes\n", w, h, jpeg.size());
  TViewForm form;
  TMemoryStream stream;
  stream.WriteBuffer(jpeg.data(), static_cast<int64_t>(jpeg.size()));
  std::vector<double> raw, shown, load, fit, paint;
  const int rounds = 9;
  for (int i = 0; i < rounds; ++i) {
    // The decoder alone: the same rows (3 bytes a pixel, 4-byte aligned) into fresh memory
    // that nothing touched before, the plain work a viewer cannot avoid.
    auto t0 = TClock::now();
    std::unique_ptr<uint8_t[]> pixels;
    DecodeJpegBgr(jpeg, [&pixels](int width, int height) {
      const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
      pixels = std::make_unique_for_overwrite<uint8_t[]>(stride * height);
      return TJpegRows{pixels.get(), ptrdiff_t(stride)};
    });
    raw.push_back(Ms(TClock::now() - t0));

    form.View->Clear();
    t0 = TClock::now();
    form.View->LoadFromStream(stream);
    const auto t1 = TClock::now();
    form.View->Fit(qstToWindow, 0, false);
    const auto t2 = TClock::now();
    form.Paint();
    const auto t3 = TClock::now();
    shown.push_back(Ms(t3 - t0));
    load.push_back(Ms(t1 - t0));
    fit.push_back(Ms(t2 - t1));
    paint.push_back(Ms(t3 - t2));
  }
  std::printf("of which load %.1f ms, fit %.1f ms, paint %.1f ms\n", Median(load), Median(fit), Median(paint));
  {
    std::vector<double> check, picture;
    for (int i = 0; i < 5; ++i) {
      auto t0 = TClock::now();
      stream.SetPosition(0);
      IsBrokenImage(stream, ifJpeg);
      check.push_back(Ms(TClock::now() - t0));
      t0 = TClock::now();
      TJPEGImage image;
      stream.SetPosition(0);
      image.LoadFromStream(stream);
      picture.push_back(Ms(TClock::now() - t0));
    }
    std::vector<double> shrink;
    TJPEGImage image;
    stream.SetPosition(0);
    image.LoadFromStream(stream);
    for (int i = 0; i < 5; ++i) {
      auto t0 = TClock::now();
      TBitmap small;
      ShrinkTurnedBitmap(image.Bitmap(), small, 0, false, 800.0 / 3000);
      shrink.push_back(Ms(TClock::now() - t0));
    }
    std::printf("pre-check %.1f ms, JPEG picture class %.1f ms, box filter %.1f ms\n", Median(check), Median(picture),
                Median(shrink));
  }
  const double r = Median(raw), s = Median(shown);
  std::printf("decode alone %.1f ms, load + fit + paint %.1f ms (shown %d x %d)\n", r, s,
              form.View->GetDisplayedWidth(), form.View->GetDisplayedHeight());
  return s / r;
}

// One colour, as the PNG below: rows of palette index 1.
bool WriteFlatGif(const String& path, int w, int h) {
  FILE* f = _wfopen(W(path), L"wb");
  if (!f) return false;
  int error = 0;
  GifFileType* gif = EGifOpen(f, [](GifFileType* g, const GifByteType* data, int n) {
    return static_cast<int>(fwrite(data, 1, n, static_cast<FILE*>(g->UserData)));
  }, &error);
  if (!gif) {
    fclose(f);
    return false;
  }
  GifColorType colors[2] = {{0, 0, 0}, {100, 150, 200}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  bool ok = EGifPutScreenDesc(gif, w, h, 1, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(w, 1);
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return fclose(f) == 0 && ok;
}

// An RGB PNG whose row y the function fills (3 bytes a pixel).
template <class F>
bool WritePng(const String& path, int w, int h, F fillRow) {
  FILE* f = _wfopen(W(path), L"wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    fillRow(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

bool WritePng(const String& path, int w, int h) {
  return WritePng(path, w, h, [w](int y, uint8_t* row) {
    for (int x = 0; x < w; ++x) {
      row[x * 3] = uint8_t(x / 80);
      row[x * 3 + 1] = uint8_t(y / 80);
      row[x * 3 + 2] = 128;
    }
  });
}

// The colour of the flat GIF.
bool WriteFlatPng(const String& path, int w, int h) {
  return WritePng(path, w, h, [w](int, uint8_t* row) {
    for (int x = 0; x < w; ++x) {
      row[x * 3] = 100;
      row[x * 3 + 1] = 150;
      row[x * 3 + 2] = 200;
    }
  });
}

// A 24-bit BMP of the pixels WritePng(path, w, h) writes.
bool WriteBmp(const String& path, int w, int h) {
  FILE* f = _wfopen(W(path), L"wb");
  if (!f) return false;
  const uint32_t rowBytes = (uint32_t(w) * 3 + 3) / 4 * 4;
  const uint32_t offset = 14 + sizeof(BITMAPINFOHEADER);
  const uint64_t size = offset + uint64_t(rowBytes) * h;
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(size), 0, 0, offset};
  BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  bool ok = size < 0xFFFFFFFFu && fwrite(&file, 14, 1, f) == 1 && fwrite(&info, sizeof(info), 1, f) == 1;
  std::vector<uint8_t> row(rowBytes, 0);
  for (int y = h - 1; ok && y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      row[x * 3] = uint8_t(x / 80);
      row[x * 3 + 1] = uint8_t(y / 80);
      row[x * 3 + 2] = 128;
    }
    ok = fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  return fclose(f) == 0 && ok;
}

// The process's memory in use now and at its peak so far: its working set (Wine keeps
// the peak of private bytes at a figure that leaves out most of what was allocated).
PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters;
}

SIZE_T CurrentMemory() { return MemoryCounters().WorkingSetSize; }
SIZE_T PeakMemory() { return MemoryCounters().PeakWorkingSetSize; }

// The shared worker pool is started once per process and kept: any large picture shown
// before the measured one started it, and its threads belong to the process, not to the
// picture (under Wine each commits about 1 MB). Started and given work on every thread
// before a measure starts; the number of its workers.
int StartWorkerPool() {
  TWorkerPool& pool = TWorkerPool::Shared();
  pool.Run(8 * pool.Threads(), [](int) { Sleep(2); });
  return pool.Threads() - 1;
}

// Peak memory above what the process had before, over the decoded 24-bit bitmap plus
// one screen; negative when the picture could not be shown.
double PngRun() {
  const int side = 20000;
  const String path = TempFile(u"kp_imageview_bench_20000.png");
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!GetFileAttributesExW(W(path), GetFileExInfoStandard, &attributes)) {
    std::printf("writing %d x %d PNG ...\n", side, side);
    if (!WritePng(path, side, side)) {
      std::printf("cannot write the PNG\n");
      return -1;
    }
  }
  TViewForm form;
  const SIZE_T beforePool = CurrentMemory();
  const int workers = StartWorkerPool();
  std::printf("the process's worker pool: %d threads, %.1f MB\n", workers,
              double(CurrentMemory() - beforePool) / 1e6);
  // Above what the process has in use now: an earlier higher peak would only count against
  // the picture.
  const SIZE_T before = CurrentMemory();
  const double budget = double(side) * side * 3 + 1280.0 * 800 * 4;
  try {
    TQdCachedFileStream stream(path, fmOpenRead | fmShareDenyWrite, 16384);
    auto above = [before] { return double(PeakMemory() - before) / 1e6; };
    auto t0 = TClock::now();
    form.View->LoadFromStream(stream);
    const double loaded = above();
    form.View->Fit(qstToWindow, 0, false);
    const double fitted = above();
    form.Paint();
    std::printf("fitted in %.0f ms at %.4f\n", Ms(TClock::now() - t0), form.View->ScalingRate());
    std::printf("peak after load %.1f MB, fit %.1f MB, paint %.1f MB\n", loaded, fitted, above());
    t0 = TClock::now();
    form.View->Fit(qstToWindow, 90, false);
    const double turned = above();
    form.Paint();
    std::printf("turned in %.0f ms; peak after the turn %.1f MB, paint %.1f MB\n", Ms(TClock::now() - t0), turned,
                above());
  } catch (const Exception& e) {
    std::printf("error: %s\n", ToUtf8(e.Message()).c_str());
    return -1;
  }
  const double used = double(PeakMemory() - before);
  std::printf("peak %.1f MB above the start, budget %.1f MB (%+.2f MB)\n", used / 1e6, budget / 1e6,
              (used - budget) / 1e6);
  return used / budget;
}

// In a process of its own: shows the file fitted and prints the milliseconds until it is
// shown and the peak memory in MB above what the process had before.
int ShowOneMain(const String& path) {
  TViewForm form;
  StartWorkerPool();
  const SIZE_T before = CurrentMemory();
  TQdCachedFileStream stream(path, fmOpenRead | fmShareDenyWrite, 16384);
  const auto t0 = TClock::now();
  form.View->LoadFromStream(stream);
  form.View->Fit(qstToWindow, 0, false);
  form.Paint();
  const double ms = Ms(TClock::now() - t0);
  std::printf("%.1f %.1f\n", ms, double(PeakMemory() - before) / 1e6);
  return form.View->FileSize() > 0 ? 0 : 1;
}

// In a process of its own: shows the file at 100 % and, after each of several scroll
// steps, paints a 640 x 480 area of the view; prints the median milliseconds of such a
// paint and the peak memory in MB above what the process had before.
int PaintOneMain(const String& path) {
  TViewForm form;
  StartWorkerPool();
  const SIZE_T before = CurrentMemory();
  TQdCachedFileStream stream(path, fmOpenRead | fmShareDenyWrite, 16384);
  form.View->LoadFromStream(stream);
  form.View->Render(0, false, 1.0);
  form.Paint();
  const HWND view = form.View->Handle();
  const RECT area{0, 0, 640, 480};
  std::vector<double> paints;
  for (int step = 0; step < 12; ++step) {
    SendMessageW(view, WM_VSCROLL, step % 2 ? SB_LINEDOWN : SB_PAGEDOWN, 0);
    // The step's own repaint first.
    UpdateWindow(view);
    Application().ProcessMessages();
    GdiFlush();
    const auto t0 = TClock::now();
    RedrawWindow(view, &area, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GdiFlush();
    paints.push_back(Ms(TClock::now() - t0));
  }
  std::printf("%.2f %.1f %d\n", Median(paints), double(PeakMemory() - before) / 1e6,
              form.View->VertScrollBar().Position());
  return form.View->FileSize() > 0 ? 0 : 1;
}

// Runs this program with the arguments and reads the numbers it prints; false when it
// failed.
bool RunSelf(const std::wstring& arguments, const char* format, double* a, double* b) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string output;
  const std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
  return RunForOutput(command, output, GetStdHandle(STD_ERROR_HANDLE)) == 0 &&
         std::sscanf(output.c_str(), format, a, b) == 2;
}

// PNG / BMP for the paint time, and the PNG's peak over its pixel bytes; {-1, -1} when a
// run failed.
std::pair<double, double> PngPaintRun() {
  const int side = 12000;
  const String png = TempFile(u"kp_imageview_bench_12000.png");
  const String bmp = TempFile(u"kp_imageview_bench_12000.bmp");
  const std::pair<String, bool (*)(const String&, int, int)> files[] = {
      {png, [](const String& path, int w, int h) { return WritePng(path, w, h); }}, {bmp, &WriteBmp}};
  for (const auto& [path, write] : files) {
    if (GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES) continue;
    std::printf("writing %s ...\n", ToUtf8(path).c_str());
    if (!write(path, side, side)) {
      std::printf("cannot write it\n");
      return {-1, -1};
    }
  }
  std::vector<double> pngMs, pngPeak, bmpMs, bmpPeak;
  for (int round = 0; round < 3; ++round) {
    double ms = 0, peak = 0;
    for (auto [path, times, peaks] : {std::tuple{&png, &pngMs, &pngPeak}, std::tuple{&bmp, &bmpMs, &bmpPeak}}) {
      if (!RunSelf(L"--paint \"" + std::wstring(W(*path)) + L"\"", "%lf %lf", &ms, &peak)) {
        std::printf("a painting process failed\n");
        return {-1, -1};
      }
      times->push_back(ms);
      peaks->push_back(peak);
    }
  }
  const double pixelMb = double(side) * side * 3 / 1e6;
  std::printf("%d x %d at 100 %%, a 640 x 480 paint after a scroll step: PNG %.2f ms, BMP %.2f ms; "
              "PNG peak %.1f MB for %.1f MB of pixels, BMP peak %.1f MB (medians of 3)\n",
              side, side, Median(pngMs), Median(bmpMs), Median(pngPeak), pixelMb, Median(bmpPeak));
  return {Median(pngMs) / Median(bmpMs), Median(pngPeak) / pixelMb};
}

// The GIF's figures over the PNG's: {time, memory}; {-1, -1} when a run failed.
std::pair<double, double> GifPngRun(int side) {
  const String gif = TempFile((u"kp_imageview_bench_flat_" + IntToStr(side) + u".gif").c_str());
  const String png = TempFile((u"kp_imageview_bench_flat_" + IntToStr(side) + u".png").c_str());
  for (const auto& [path, write] : {std::pair{gif, &WriteFlatGif}, std::pair{png, &WriteFlatPng}}) {
    if (GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES) continue;
    std::printf("writing %s ...\n", ToUtf8(path).c_str());
    if (!write(path, side, side)) {
      std::printf("cannot write it\n");
      return {-1, -1};
    }
  }
  auto show = [](const String& path, std::vector<double>& ms, std::vector<double>& peak) {
    double t = 0, m = 0;
    if (!RunSelf(L"--show \"" + std::wstring(W(path)) + L"\"", "%lf %lf", &t, &m)) return false;
    ms.push_back(t);
    peak.push_back(m);
    return true;
  };
  std::vector<double> gifMs, gifPeak, pngMs, pngPeak;
  for (int round = 0; round < 3; ++round)
    if (!show(gif, gifMs, gifPeak) || !show(png, pngMs, pngPeak)) {
      std::printf("a showing process failed\n");
      return {-1, -1};
    }
  std::printf("%d x %d shown fitted: GIF %.0f ms, peak %.1f MB; PNG %.0f ms, peak %.1f MB (medians of 3)\n", side,
              side, Median(gifMs), Median(gifPeak), Median(pngMs), Median(pngPeak));
  return {Median(gifMs) / Median(pngMs), Median(gifPeak) / Median(pngPeak)};
}

const std::vector<fixtures::TRgb> kBlockPalette = {{200, 30, 30},  {30, 200, 30},  {30, 30, 200},   {220, 220, 40},
                                                    {40, 220, 220}, {220, 40, 220}, {250, 250, 250}, {0, 0, 0}};

// A frame of blocks of the eight colours above, the last of them transparent.
fixtures::TGifFrameFixture BlockFrame(int left, int top, int width, int height, int blockWidth, int blockHeight) {
  fixtures::TGifFrameFixture frame;
  frame.Left = left;
  frame.Top = top;
  frame.Width = width;
  frame.Height = height;
  frame.TransparentIndex = 7;
  frame.Indices.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.Indices[size_t(y) * width + x] = uint8_t((x / blockWidth + y / blockHeight * 3) % 8);
  return frame;
}

// Two frames: the blocks, then a smaller frame of other blocks drawn over them, shown for
// long enough that the animation stays on it.
fixtures::TBytes AnimationGif(int side) {
  fixtures::TGifFrameFixture first = BlockFrame(0, 0, side, side, 37, 23);
  first.Delay = 1;
  fixtures::TGifFrameFixture second = BlockFrame(side / 6, side / 6, side * 2 / 3, side * 2 / 3, 19, 41);
  second.Delay = 60000;
  return fixtures::EncodeGif(side, side, kBlockPalette, {first, second});
}

// Median milliseconds of full paints of the GIF's current frame and of the same pixels as
// a 32-bit bitmap with alpha, each unscaled into a 24-bit bitmap of its size, in turns.
std::pair<double, double> GifAndBitmapPaintMs(const TGIFImage& gif, int rounds) {
  TBitmap bitmap;
  gif.AssignTo(bitmap);
  bitmap.SetAlphaFormat(afDefined);
  const TGraphic* graphics[2] = {&gif, &bitmap};
  std::vector<double> ms[2];
  TBitmap targets[2];
  for (TBitmap& target : targets) {
    target.SetPixelFormat(pf24bit);
    target.SetSize(gif.Width(), gif.Height());
    TCanvasLock lock(target.Canvas());
    target.Canvas().Brush().SetColor(clTeal);
    target.Canvas().FillRect(Rect(0, 0, gif.Width(), gif.Height()));
  }
  for (int round = 0; round <= rounds; ++round)
    for (int i = 0; i < 2; ++i) {
      TCanvas& canvas = targets[i].Canvas();
      TCanvasLock lock(canvas);
      const auto t0 = TClock::now();
      canvas.Draw(0, 0, *graphics[i]);
      GdiFlush();
      if (round > 0) ms[i].push_back(Ms(TClock::now() - t0));  // the first warms up
    }
  return {Median(ms[0]), Median(ms[1])};
}

// The GIF's paint over the bitmap's: {still, animation frame}; {-1, -1} when the
// animation did not step.
std::pair<double, double> GifPaintRun() {
  const int stillSide = 8000, animationSide = 3000;
  double still = 0;
  {
    TGIFImage gif;
    const fixtures::TGifFrameFixture frame = BlockFrame(0, 0, stillSide, stillSide, 37, 23);
    fixtures::LoadInto(gif, fixtures::EncodeGif(stillSide, stillSide, kBlockPalette, {frame}));
    const auto [gifMs, bitmapMs] = GifAndBitmapPaintMs(gif, 5);
    std::printf("still GIF %d x %d: paint %.0f ms, as a 32-bit bitmap with alpha %.0f ms (medians of 5)\n", stillSide,
                stillSide, gifMs, bitmapMs);
    still = gifMs / bitmapMs;
  }
  TGIFImage gif;
  fixtures::LoadInto(gif, AnimationGif(animationSide));
  {
    // One step by the picture's own painter, which then holds the second frame.
    TBitmap bound(animationSide, animationSide, pf24bit);
    gif.SetAnimate(true);
    bound.Canvas().Draw(0, 0, gif);
    const auto end = TClock::now() + std::chrono::seconds(60);
    while (gif.CurrentFrame() != 1 && TClock::now() < end) Sleep(1);
    gif.SetAnimate(false);
  }
  if (gif.CurrentFrame() != 1) {
    std::printf("the animation did not step\n");
    return {-1, -1};
  }
  const auto [gifMs, bitmapMs] = GifAndBitmapPaintMs(gif, 9);
  std::printf("GIF animation %d x %d at its second frame: paint %.1f ms, as a 32-bit bitmap with alpha %.1f ms "
              "(medians of 9)\n",
              animationSide, animationSide, gifMs, bitmapMs);
  return {still, gifMs / bitmapMs};
}

}  // namespace

int main(int argc, char** argv) {
  Application().OnException = [](std::exception_ptr error) {
    std::printf("error: %s\n", ToUtf8(TApplication::ExceptionMessage(error)).c_str());
  };
  if (argc == 3 && (std::string(argv[1]) == "--show" || std::string(argv[1]) == "--paint")) {
    int wargc = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    const String path = wargc == 3 ? ToString(wargv[2]) : String();
    LocalFree(wargv);
    return std::string(argv[1]) == "--show" ? ShowOneMain(path) : PaintOneMain(path);
  }
  const std::string only = argc > 1 ? argv[1] : "";
  double memory = 0, time = 0;
  std::pair<double, double> gifPng{0, 0}, gifPaint{0, 0}, pngPaint{0, 0};
  if (only.empty() || only == "png") memory = PngRun();
  if (only.empty() || only == "jpeg") time = JpegRun();
  if (only.empty() || only == "gif") gifPng = GifPngRun(argc > 2 ? std::atoi(argv[2]) : 10000);
  if (only.empty() || only == "gifpaint") gifPaint = GifPaintRun();
  if (only.empty() || only == "pngpaint") pngPaint = PngPaintRun();
  // Rounded up, so that a peak over the budget never reads as within it.
  if (only.empty() || only == "png")
    std::printf("memory ratio %.4f (goal <= 1.0000)\n", std::ceil(memory * 1e4) / 1e4);
  if (only.empty() || only == "jpeg") std::printf("time ratio %.2f (goal <= 1.20)\n", time);
  if (only.empty() || only == "gif")
    std::printf("GIF / PNG: time ratio %.2f, memory ratio %.2f (goal <= 1.50 each)\n", gifPng.first,
                std::ceil(gifPng.second * 100) / 100);
  if (only.empty() || only == "gifpaint")
    std::printf("GIF / bitmap paint: still %.2f, animation frame %.2f (goal <= 1.10 each)\n", gifPaint.first,
                gifPaint.second);
  if (only.empty() || only == "pngpaint")
    std::printf("PNG / BMP paint time ratio %.2f; PNG peak / its pixel bytes %.2f (goal <= 1.50 each)\n",
                pngPaint.first, std::ceil(pngPaint.second * 100) / 100);
  return 0;
}
