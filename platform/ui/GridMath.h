#pragma once
// The grids' scroll-bar scale: the first scrolled row (or column) as a thumb position
// from 0 to 127 whatever the number of rows, and a thumb position back to a first row.
#include <cstdint>

inline constexpr int kGridScrollScale = 127;

// Round(A x B / C) with halves to the even neighbour, for any 64-bit A and B; C > 0.
int64_t GridMulDivRound(int64_t A, int64_t B, int64_t C);

// What one scroll bar of a grid is set to: range 0..Max with a thumb of Page, so the
// thumb's position runs over 0..127.
struct TGridScrollBarInfo {
  bool Shown = false;
  int Page = 1;
  int Max = kGridScrollScale;
  int Pos = 0;
  friend bool operator==(const TGridScrollBarInfo&, const TGridScrollBarInfo&) = default;
};

// The bar of one direction (rows; columns alike). AAllowed: the owner lets the bar show;
// AVisible: scrolled rows wholly on screen from AFirst on; ACount: all rows, the AFixed
// ones included. The bar shows only when rows are hidden.
TGridScrollBarInfo GridScrollBarInfo(bool AAllowed, int64_t AVisible, int64_t ACount, int64_t AFixed,
                                     int64_t AFirst);

// The first scrolled row for a thumb position, when the first row can go from AFixed to
// AMaxFirst; positions outside 0..127 count as the nearer end.
int64_t GridThumbToFirst(int APos, int64_t AFixed, int64_t AMaxFirst);
