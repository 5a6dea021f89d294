// Painting one screen of the text view over a 100 MiB text, with the caret (and the
// screen with it) at the top, in the middle and at the end of the text, inside a source
// line of 1 MiB of words, URLs and mail addresses, and inside one of 1 MiB without a break
// (base64-like, where no string ends). The text mixes Japanese and Latin lines, tabs,
// URLs, mail addresses and quoted lines, so every kind of mark and colouring is searched.
// Prints the median and the slowest of the paintings into a bitmap and of the paintings on
// screen; the goal is one frame (16 ms), and the last line is the slowest painting of all
// divided by that frame.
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
  double worst = 0;
  TBitmap bitmap(view->ClientWidth(), view->ClientHeight());
  std::printf("%-24s %10s %14s %10s %14s\n", "caret", "bitmap", "(slowest)", "screen", "(slowest)");
  for (const TPlace& place : places) {
    view->JumpToColumnLine(4, place.Line);
    Application().ProcessMessages();
    const TTimes inBitmap = Measure(kRuns, [&] { view->PaintTo(bitmap.Canvas().Handle(), 0, 0); });
    const TTimes onScreen = Measure(kRuns, [&] {
      InvalidateRect(view->Handle(), nullptr, FALSE);
      UpdateWindow(view->Handle());
    });
    std::printf("%-24s %7.2f ms %11.2f ms %7.2f ms %11.2f ms   (line %d)\n", place.Name, inBitmap.Median,
                inBitmap.Max, onScreen.Median, onScreen.Max, view->CharCoord().Y);
    worst = std::max({worst, inBitmap.Max, onScreen.Max});
  }
  form->Free();
  Application().ProcessMessages();
  std::printf("slowest painting / one frame of 16 ms: %.2f\n", worst / 16.0);
  return 0;
}
