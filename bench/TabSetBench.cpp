// Painting the tab strip with 200 tabs along each edge of a window (all rows shown), and
// repainting it after the mouse moved onto another tab, next to a plain gradient fill of
// the same area in the same run. Prints the median and the slowest painting; the goal is
// one frame (16 ms), and the last line is the slowest tab painting divided by the slowest
// gradient fill.
//
//   kp_tabset_bench
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "QdUnits/controls/QdTabSet.h"
#include "bench/BenchTiming.h"

namespace {

constexpr int kTabs = 200;
constexpr int kRuns = 30;

}  // namespace

int main() {
  TGdiPlus gdiPlus;
  TForm* form = CreateComponent<TForm>(&Application());
  form->SetBounds(0, 0, 1280, 1000);
  form->Show();
  const TTabPosition edges[] = {tpTop, tpBottom, tpLeft, tpRight};
  const char* names[] = {"top", "bottom", "left", "right"};
  double worstTabs = 0, worstFill = 0;
  for (int e = 0; e < 4; ++e) {
    auto* strip = CreateComponent<TQdTabSet>(form);
    strip->SetParent(form);
    strip->TabOptions().SetTabPosition(edges[e]);
    strip->BeginUpdate();
    for (int i = 0; i < kTabs; ++i) {
      TQdTab* tab = strip->AddTab(u"ファイル一覧 " + IntToStr(i) + u" with a caption too long for its tab");
      tab->SetModified(i % 7 == 0);
    }
    strip->EndUpdate();
    strip->SetTabIndex(kTabs / 2);
    Application().ProcessMessages();

    TBitmap target(strip->Width(), strip->Height());
    const TTimes tabs = Measure(kRuns, [&] { strip->PaintTo(target.Canvas().Handle(), 0, 0); });
    int hover = 0;
    const TTimes hot = Measure(kRuns, [&] {
      // The mouse moves to the next tab, and the strip paints what that changed.
      const TPoint p = [&] {
        const TRect r = strip->GetTabRect(hover++ % kTabs);
        return TPoint{r.Left + 5, r.Top + 5};
      }();
      SendMessageW(strip->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
      RedrawWindow(strip->Handle(), nullptr, nullptr, RDW_UPDATENOW);
    });
    const TTimes fill = Measure(kRuns, [&] {
      target.Canvas().GradientFill(Rect(0, 0, target.Width(), target.Height()), 0xB0B0B0, 0xC0C0C0, gdVertical);
    });
    // The fill really happened: the last row holds the end colour.
    if (target.Canvas().Pixel(0, target.Height() - 1) == 0) std::printf("warning: the gradient fill drew nothing\n");
    std::printf("%-6s %4d x %4d: paint %6.2f ms (slowest %6.2f), hover repaint %6.2f ms (slowest %6.2f), "
                "gradient fill %6.3f ms (slowest %6.3f)\n",
                names[e], strip->Width(), strip->Height(), tabs.Median, tabs.Max, hot.Median, hot.Max, fill.Median,
                fill.Max);
    worstTabs = std::max({worstTabs, tabs.Max, hot.Max});
    worstFill = std::max(worstFill, fill.Max);
    strip->Free();
  }
  std::printf("slowest tab painting %.2f ms (goal 16 ms); ratio to the slowest gradient fill: %.1f\n", worstTabs,
              worstTabs / std::max(worstFill, 0.001));
  return 0;
}
