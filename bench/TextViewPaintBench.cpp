// Painting one screen of the text view over a 100 MiB text, with the caret (and the
// screen with it) at the top, in the middle and at the end of the text, inside a source
// line of 1 MiB of words, URLs and mail addresses, and inside one of 1 MiB without a break
// (base64-like, where no string ends). The text mixes Japanese and Latin lines, tabs,
// URLs, mail addresses and quoted lines, so every kind of mark and colouring is searched.
// Prints the median and the slowest of the paintings into a bitmap and of the paintings on
// screen, next to drawing the same visible text with plain ExtTextOutW in turns with them
// (so that load on the machine weighs on both); the goal is one frame (16 ms), and the
// last line is the slowest painting of all divided by the slowest plain drawing.
//
//   kp_textviewpaint_bench
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "QdUnits/views/QdTextView.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Forms.h"
#include "platform/base/Win32Str.h"
#include "bench/BenchTiming.h"

namespace {

constexpr size_t kFileSize = size_t{100} << 20;
constexpr size_t kLongLine = size_t{1} << 20;
constexpr int kRuns = 30;

// UTF-8 text of about kFileSize bytes; in the middle a source line of kLongLine bytes of
// words and one of base64 units.
std::string MakeText() {
  const std::string lines[] = {
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x80\x81"
      "and some English words in the same line, with numbers 0123456789.\n",
      "see https://example.com/path/to/page?id=12345&lang=ja for details\tand a tab\n",
      "> quoted reply from someone.name@example.org about the meeting\n",
      "\tindented\tby\ttabs\tand\xE3\x80\x80" "full-width\xE3\x80\x80" "spaces and half spaces\n",
      std::string(230, 'x') + " a long line that wraps over several display lines\n",
  };
  std::string text;
  text.reserve(kFileSize + kLongLine);
  size_t i = 0;
  while (text.size() < kFileSize / 2) text += lines[i++ % 5];
  std::string longLine;
  while (longLine.size() < kLongLine) longLine += "words and mail a.b@example.org and http://example.net/x ";
  text += longLine + "\n";
  const char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t k = 0; k < kLongLine; ++k) text += base64[(k * 37 + k / 64) % 64];
  text += "\n";
  while (text.size() < kFileSize) text += lines[i++ % 5];
  return text;
}

// The text of the display lines on screen, each as its source line holds it: what a plain
// drawing of the same screen writes.
class TScreenText {
 public:
  explicit TScreenText(const std::string& text) : FText(text) {
    for (size_t at = 0; at < text.size();) {
      FStarts.push_back(at);
      const size_t end = text.find('\n', at);
      at = end == std::string::npos ? text.size() : end + 1;
    }
  }

  std::vector<String> Lines(const TQdTextView& view, int lineCount) {
    std::vector<String> lines;
    for (int y = view.TopLine(); y < view.TopLine() + lineCount; ++y) {
      const TQdCoord from = view.CharCoordToSrcCoord(MakeCoord(1, y));
      if (from.Y < 0 || from.Y >= static_cast<int>(FStarts.size())) break;
      const String& source = SourceLine(from.Y);
      const TQdCoord next = view.CharCoordToSrcCoord(MakeCoord(1, y + 1));
      const size_t first = static_cast<size_t>(std::max(from.X, 1) - 1);
      const size_t end = next.Y == from.Y ? static_cast<size_t>(std::max(next.X, 1) - 1) : source.size();
      lines.push_back(first < end && first < source.size() ? source.substr(first, end - first) : String());
    }
    return lines;
  }

 private:
  const String& SourceLine(int line) {
    if (line != FLine) {
      const size_t start = FStarts[static_cast<size_t>(line)];
      size_t end = FText.find('\n', start);
      if (end == std::string::npos) end = FText.size();
      FSource = FromUtf8(std::string_view(FText).substr(start, end - start));
      FLine = line;
    }
    return FSource;
  }

  const std::string& FText;
  std::vector<size_t> FStarts;
  int FLine = -1;
  String FSource;
};

struct TPaintTimes {
  TTimes Paint;
  TTimes Plain;
};

// The painting and the plain drawing in turns, after one of each that warms up.
template <class Paint, class Plain>
TPaintTimes MeasureInTurns(int runs, Paint paint, Plain plain) {
  paint();
  plain();
  std::vector<double> painted, drawn;
  for (int i = 0; i < runs; ++i) {
    auto start = TBenchClock::now();
    paint();
    painted.push_back(MsSince(start));
    start = TBenchClock::now();
    plain();
    drawn.push_back(MsSince(start));
  }
  std::sort(painted.begin(), painted.end());
  std::sort(drawn.begin(), drawn.end());
  return {{painted[painted.size() / 2], painted.back()}, {drawn[drawn.size() / 2], drawn.back()}};
}

}  // namespace

int main() {
  std::printf("making %zu MiB of text ...\n", kFileSize >> 20);
  const std::string text = MakeText();

  TForm* form = CreateComponent<TForm>(&Application());
  form->SetBounds(0, 0, 1280, 960);
  form->Show();
  auto* view = CreateComponent<TQdTextView>(form);
  view->SetParent(form);
  view->Font().SetName(u"MS Gothic");
  view->Font().SetHeight(-13);
  view->SetBounds(0, 0, form->ClientWidth(), form->ClientHeight());
  view->ViewOptions().SetShowHalfSpaceChar(true);
  view->ViewOptions().SetShowFullSpaceChar(true);
  Application().ProcessMessages();

  TMemoryStream stream;
  stream.LoadFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  view->SetCharacterSet(qcsUTF8);
  auto start = TBenchClock::now();
  view->LoadFromStream(stream);
  std::printf("loaded in %.0f ms: %d display lines\n", MsSince(start), view->LastCoord().Y + 2);
  view->SetFocus();
  Application().ProcessMessages();

  // The long line's first display line: the first line whose text is that long line's.
  int longLine = 0;
  for (int y = view->LastCoord().Y / 2 - 1000; y < view->LastCoord().Y; ++y) {
    if (view->CharCoordToSrcCoord(MakeCoord(1, y)).X == 1 &&
        view->CharCoordToSrcCoord(MakeCoord(1, y + 1)).X > 1 &&
        view->CharCoordToSrcCoord(MakeCoord(1, y + 100)).Y == view->CharCoordToSrcCoord(MakeCoord(1, y)).Y) {
      longLine = y;
      break;
    }
  }
  // The unbroken line follows it.
  const int longSrcLine = view->CharCoordToSrcCoord(MakeCoord(1, longLine)).Y;
  int unbrokenLine = longLine;
  while (view->CharCoordToSrcCoord(MakeCoord(1, unbrokenLine)).Y == longSrcLine) ++unbrokenLine;
  struct TPlace {
    const char* Name;
    int Line;
  };
  const TPlace places[] = {
      {"top", 0},
      {"middle", view->LastCoord().Y / 2 - 1000},
      {"end", view->LastCoord().Y},
      {"inside the 1 MiB line", longLine + 2000},
      {"inside 1 MiB unbroken", unbrokenLine + 6000},
  };
  double worst = 0, worstPlain = 0;
  TBitmap bitmap(view->ClientWidth(), view->ClientHeight());
  TBitmap plainBitmap(view->ClientWidth(), view->ClientHeight());
  TCanvas& plainCanvas = plainBitmap.Canvas();
  plainCanvas.Font().Assign(view->Font());
  TScreenText screenText(text);
  const int lineHeight = view->ViewOptions().LineHeight();
  const int lineCount = view->ClientHeight() / lineHeight + 1;
  std::printf("%-24s %10s %14s %10s %14s %14s\n", "caret", "bitmap", "(slowest)", "screen", "(slowest)",
              "plain slowest");
  for (const TPlace& place : places) {
    view->JumpToColumnLine(4, place.Line);
    Application().ProcessMessages();
    const std::vector<String> lines = screenText.Lines(*view, lineCount);
    auto plain = [&] {
      HDC dc = plainCanvas.Handle();
      PatBlt(dc, 0, 0, plainBitmap.Width(), plainBitmap.Height(), WHITENESS);
      for (size_t y = 0; y < lines.size(); ++y)
        ExtTextOutW(dc, 0, static_cast<int>(y) * lineHeight, 0, nullptr, W(lines[y]),
                    static_cast<UINT>(std::min<size_t>(lines[y].size(), 8192)), nullptr);
      GdiFlush();
    };
    const TPaintTimes inBitmap = MeasureInTurns(kRuns, [&] { view->PaintTo(bitmap.Canvas().Handle(), 0, 0); }, plain);
    const TPaintTimes onScreen = MeasureInTurns(
        kRuns,
        [&] {
          InvalidateRect(view->Handle(), nullptr, FALSE);
          UpdateWindow(view->Handle());
        },
        plain);
    const double plainMax = std::max(inBitmap.Plain.Max, onScreen.Plain.Max);
    std::printf("%-24s %7.2f ms %11.2f ms %7.2f ms %11.2f ms %11.2f ms   (line %d)\n", place.Name,
                inBitmap.Paint.Median, inBitmap.Paint.Max, onScreen.Paint.Median, onScreen.Paint.Max, plainMax,
                view->CharCoord().Y);
    worst = std::max({worst, inBitmap.Paint.Max, onScreen.Paint.Max});
    worstPlain = std::max(worstPlain, plainMax);
  }
  form->Free();
  Application().ProcessMessages();
  std::printf("slowest painting %.2f ms (goal 16 ms), slowest plain ExtTextOutW of the same text %.2f ms\n", worst,
              worstPlain);
  std::printf("slowest painting / slowest plain drawing: %.2f\n", worst / std::max(worstPlain, 0.001));
  return 0;
}
