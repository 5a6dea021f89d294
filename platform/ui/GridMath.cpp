#include "platform/ui/GridMath.h"

#include <algorithm>
#include <climits>

int64_t GridMulDivRound(int64_t A, int64_t B, int64_t C) {
  // 128 bits: a row count near 2^63 times the scale must not overflow.
  const __int128 n = static_cast<__int128>(A) * B;
  __int128 q = n / C;
  const __int128 r = n % C;
  const __int128 twice = r < 0 ? -2 * r : 2 * r;
  if (twice > C || (twice == C && (q & 1) != 0)) q += n < 0 ? -1 : 1;
  return static_cast<int64_t>(std::clamp<__int128>(q, INT64_MIN, INT64_MAX));
}

TGridScrollBarInfo GridScrollBarInfo(bool AAllowed, int64_t AVisible, int64_t ACount, int64_t AFixed,
                                     int64_t AFirst) {
  TGridScrollBarInfo info;
  info.Shown = AAllowed && AVisible < ACount - AFixed;
  int64_t page = 0;
  int64_t maxFirst = 2;  // a hidden bar's stand-in, so the position below stays defined
  if (info.Shown) {
    page = GridMulDivRound(AVisible, kGridScrollScale, ACount - AVisible);
    maxFirst = ACount - AVisible;
  }
  const int64_t span = maxFirst - AFixed;
  // A first row past the last full page (set by code) shows as the end.
  const int64_t pos = span > 0 ? GridMulDivRound(AFirst - AFixed, kGridScrollScale, span) : 0;
  info.Pos = static_cast<int>(std::clamp<int64_t>(pos, 0, kGridScrollScale));
  info.Page = static_cast<int>(std::clamp<int64_t>(page, 1, INT_MAX - kGridScrollScale));
  info.Max = info.Page + kGridScrollScale - 1;
  return info;
}

int64_t GridThumbToFirst(int APos, int64_t AFixed, int64_t AMaxFirst) {
  if (AMaxFirst <= AFixed) return AFixed;
  const int pos = std::clamp(APos, 0, kGridScrollScale);
  return AFixed + GridMulDivRound(pos, AMaxFirst - AFixed, kGridScrollScale);
}
