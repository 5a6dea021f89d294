// The list grid: a key move and the repaint it causes, in a grid of 1,000,000 rows next to
// the same in a grid of 100 rows, in the same run. Both grids make the same moves at the
// same place on screen (20 rows down and 20 back up, each key pressed and released, from
// the middle), so only the number of rows differs; the goal is equal times.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "QdUnits/controls/QdGrid.h"
#include "bench/BenchTiming.h"
#include "platform/base/String.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace {

constexpr int kRounds = 31;
constexpr int kSteps = 20;

// A list like the program's: two columns, the owner drawing a name in each row.
TQdGrid* MakeGrid(TForm* form, int left, int64_t rows) {
  auto* grid = CreateComponent<TQdGrid>(form);
  grid->SetParent(form);
  grid->SetBounds(left, 0, 380, 560);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetColCount(2);
  grid->SetRowCount(rows);
  grid->SetDefaultRowHeight(20);
  grid->SetColWidths(0, 24);
  grid->SetColWidths(1, 330);
  grid->SetOptions(goRowSelect | goThumbTracking);
  grid->OnDrawCell = [grid](TComponent*, int ACol, int64_t ARow, const TRect& Rect, TGridDrawState) {
    if (ACol == 1) grid->Canvas().TextOut(Rect.Left + 4, Rect.Top + 2, u"file " + IntToStr(ARow) + u".txt");
  };
  grid->SetRow(rows / 2);
  return grid;
}

void Press(TQdGrid& grid, WORD key) {
  SendMessageW(grid.Handle(), WM_KEYDOWN, key, 1);
  SendMessageW(grid.Handle(), WM_KEYUP, key, LPARAM(0xC0000001));
  UpdateWindow(grid.Handle());  // the repaint, now
}

// Milliseconds per move.
double Moves(TQdGrid& grid) {
  const double start = Now();
  for (int i = 0; i < kSteps; ++i) Press(grid, VK_DOWN);
  for (int i = 0; i < kSteps; ++i) Press(grid, VK_UP);
  return (Now() - start) * 1000 / (2 * kSteps);
}

}  // namespace

int main() {
  Application().OnException = [](std::exception_ptr error) {
    std::printf("error: %s\n", ToUtf8(TApplication::ExceptionMessage(error)).c_str());
  };
  TForm* form = Application().CreateForm<TForm>();
  form->SetBounds(50, 50, 800, 620);
  form->Show();
  TQdGrid* small = MakeGrid(form, 0, 100);
  TQdGrid* large = MakeGrid(form, 400, 1000000);
  Application().ProcessMessages();

  // Taken in turns, so that both grids see the same disturbances.
  std::vector<double> smallMs, largeMs;
  for (int round = 0; round < kRounds; ++round) {
    small->SetFocus();
    smallMs.push_back(Moves(*small));
    large->SetFocus();
    largeMs.push_back(Moves(*large));
  }
  if (small->Row() != 50 || large->Row() != 500000) {
    std::printf("the grids did not come back: rows %lld and %lld\n", static_cast<long long>(small->Row()),
                static_cast<long long>(large->Row()));
    return 1;
  }
  std::printf("key move and repaint, median of %d rounds of %d moves: 100 rows %.3f ms, 1,000,000 rows %.3f ms\n",
              kRounds, 2 * kSteps, Median(smallMs), Median(largeMs));
  std::printf("1,000,000 rows / 100 rows %.2f (goal 1)\n", Median(largeMs) / Median(smallMs));
  form->Free();
  return 0;
}
