#include "QdUnits/image/QdImageViewMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

int RoundToInt(double AValue) {
  constexpr double kMax = std::numeric_limits<int>::max();
  if (std::isnan(AValue)) return 0;
  // The default rounding mode rounds halves to even.
  return static_cast<int>(std::clamp(std::nearbyint(AValue), -kMax, kMax));
}

double ComputeFitRate(TQdScalingType AType, const TFitInput& AInput) {
  double w = AInput.ImageWidth, h = AInput.ImageHeight;
  if (AInput.Angle == 90 || AInput.Angle == 270) std::swap(w, h);
  double aw = double(AInput.ViewWidth) - 2.0 * AInput.Margin;
  double ah = double(AInput.ViewHeight) - 2.0 * AInput.Margin;
  switch (AType) {
    case qstToNone:
      return 1.0;
    case qstToWidth: {
      double r = aw / w;
      if (RoundToInt(h * r) > ah) {  // the vertical bar will show
        aw -= AInput.VScrollWidth;
        r = aw / w;
      }
      return r;
    }
    case qstToHeight: {
      double r = ah / h;
      if (RoundToInt(w * r) > aw) {
        ah -= AInput.HScrollHeight;
        r = ah / h;
      }
      return r;
    }
    case qstToWindow:
      return ah / h > aw / w ? aw / w : ah / h;
    case qstToCustom:
      return AInput.CustomRate;
  }
  return 1.0;
}

bool IsUsableRate(double ARate) { return ARate > 0 && std::isfinite(ARate); }

int CenteredPosition(int AClientSize, int AChildSize, int AMargin, int AScrollPosition, int ACurrent) {
  const int d = AClientSize - AChildSize;
  if (d >= 1) return std::max(AMargin, d / 2);
  if (AScrollPosition == 0) return std::max(AMargin, 0);
  return ACurrent;
}

int AutoScrollStep(int AOffset, int AClientSize) {
  if (AClientSize <= 0) return 0;
  return static_cast<int>(std::trunc(double(AOffset) / AClientSize * 100));
}

void TurnedSize(int AWidth, int AHeight, int AAngle, int& ATurnedWidth, int& ATurnedHeight) {
  const bool quarter = AAngle == 90 || AAngle == 270;
  ATurnedWidth = quarter ? AHeight : AWidth;
  ATurnedHeight = quarter ? AWidth : AHeight;
}

int ShrunkSide(int ASide, double ARate) { return std::max(1, RoundToInt(ASide * ARate)); }

std::vector<int> BoxEdges(int ASource, int ADest) {
  const double step = static_cast<double>(ASource) / ADest;
  std::vector<int> edges(ADest + 1);
  for (int i = 1; i < ADest; ++i) edges[i] = std::max(edges[i - 1] + 1, RoundToInt(i * step));
  edges[ADest] = ASource;
  return edges;
}

namespace {

// Where source pixel (x, y) of a W x H image lands after the turn, per axis.
const uint8_t* SourcePixel(const TPixelRows& s, int AAngle, int x, int y) {
  switch (AAngle) {
    case 90:
      return s.Row(s.Height - 1 - x) + static_cast<ptrdiff_t>(y) * s.BytesPerPixel;
    case 180:
      return s.Row(s.Height - 1 - y) + static_cast<ptrdiff_t>(s.Width - 1 - x) * s.BytesPerPixel;
    case 270:
      return s.Row(x) + static_cast<ptrdiff_t>(s.Width - 1 - y) * s.BytesPerPixel;
    default:
      return s.Row(y) + static_cast<ptrdiff_t>(x) * s.BytesPerPixel;
  }
}

template <class TSum>
void ShrinkTurnedWith(const TPixelRows& s, int AAngle, bool AInvert, const TPixelTarget& d) {
  int tw = 0, th = 0;
  TurnedSize(s.Width, s.Height, AAngle, tw, th);
  const std::vector<int> xs = BoxEdges(tw, d.Width);
  const std::vector<int> ys = BoxEdges(th, d.Height);
  const int bpp = s.BytesPerPixel;
  const bool quarter = AAngle == 90 || AAngle == 270;
  // For a quarter turn a destination column gathers source rows: which one each goes to.
  std::vector<int> columnOfRow;
  if (quarter) {
    columnOfRow.resize(s.Height);
    for (int x = 0; x < d.Width; ++x)
      for (int t = xs[x]; t < xs[x + 1]; ++t) columnOfRow[AAngle == 90 ? s.Height - 1 - t : t] = x;
  }
  std::vector<TSum> sums(static_cast<size_t>(d.Width) * 3);
  // Column sums of one band of source rows (unturned and half-turned images).
  std::vector<TSum> columns(quarter ? 0 : static_cast<size_t>(s.Width) * 3);
  for (int y = 0; y < d.Height; ++y) {
    std::fill(sums.begin(), sums.end(), TSum(0));
    if (!quarter) {
      // A destination row is a band of source rows: summed down the columns first (a
      // straight run the compiler vectorises), then across each box's columns.
      const int r0 = AAngle == 180 ? s.Height - ys[y + 1] : ys[y];
      const int r1 = AAngle == 180 ? s.Height - ys[y] : ys[y + 1];
      std::fill(columns.begin(), columns.end(), TSum(0));
      for (int r = r0; r < r1; ++r) {
        const uint8_t* row = s.Row(r);
        TSum* acc = columns.data();
        if (bpp == 3) {
          for (size_t i = 0, n = size_t(s.Width) * 3; i < n; ++i) acc[i] += row[i];
        } else {
          for (int c = 0; c < s.Width; ++c, row += 4, acc += 3) {
            acc[0] += row[0];
            acc[1] += row[1];
            acc[2] += row[2];
          }
        }
      }
      for (int x = 0; x < d.Width; ++x) {
        const int c0 = AAngle == 180 ? s.Width - xs[x + 1] : xs[x];
        const int c1 = AAngle == 180 ? s.Width - xs[x] : xs[x + 1];
        TSum b = 0, g = 0, rd = 0;
        for (const TSum *p = &columns[size_t(c0) * 3], *e = &columns[size_t(c1) * 3]; p < e; p += 3) {
          b += p[0];
          g += p[1];
          rd += p[2];
        }
        TSum* out = &sums[static_cast<size_t>(x) * 3];
        out[0] = b;
        out[1] = g;
        out[2] = rd;
      }
    } else {
      // A destination row is a band of source columns, read from every source row.
      const int c0 = AAngle == 90 ? ys[y] : s.Width - ys[y + 1];
      const int c1 = AAngle == 90 ? ys[y + 1] : s.Width - ys[y];
      for (int r = 0; r < s.Height; ++r) {
        const uint8_t* p = s.Row(r) + static_cast<ptrdiff_t>(c0) * bpp;
        TSum b = 0, g = 0, rd = 0;
        for (int c = c0; c < c1; ++c, p += bpp) {
          b += p[0];
          g += p[1];
          rd += p[2];
        }
        TSum* out = &sums[static_cast<size_t>(columnOfRow[r]) * 3];
        out[0] += b;
        out[1] += g;
        out[2] += rd;
      }
    }
    uint8_t* out = d.Row(y);
    const uint64_t rows = uint64_t(ys[y + 1] - ys[y]);
    for (int x = 0; x < d.Width; ++x) {
      const uint64_t n = rows * uint64_t(xs[x + 1] - xs[x]);
      // An integer division per byte costs more than the whole box sum. Below 2^15 pixels
      // a box's truncated mean is (v x m) >> 40 with m = 2^40 / n + 2 from a double
      // quotient: m exceeds 2^40 / n by more than 0 and at most about 2, so the product
      // overshoots v / n by less than 2 x 255 n / 2^40 < 1 / n, never a whole step.
      if (n < (uint64_t(1) << 15)) {
        const uint64_t m = static_cast<uint64_t>(double(uint64_t(1) << 40) / double(n)) + 2;
        for (int k = 0; k < 3; ++k) {
          const uint64_t sum = sums[static_cast<size_t>(x) * 3 + k];
          const uint64_t v = AInvert ? 255 * n - sum : sum;
          *out++ = static_cast<uint8_t>((v * m) >> 40);
        }
        continue;
      }
      // Larger boxes: by a multiplication, corrected by one where rounding missed.
      const double reciprocal = 1.0 / double(n);
      for (int k = 0; k < 3; ++k) {
        const uint64_t sum = sums[static_cast<size_t>(x) * 3 + k];
        // Inverting first and averaging after: the mean of 255 - b, truncated.
        const uint64_t v = AInvert ? 255 * n - sum : sum;
        uint64_t q = static_cast<uint64_t>(double(v) * reciprocal);
        if (q * n > v)
          --q;
        else if ((q + 1) * n <= v)
          ++q;
        *out++ = static_cast<uint8_t>(q);
      }
    }
  }
}

}  // namespace

void TurnAndInvert(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest) {
  const int bpp = ASource.BytesPerPixel;
  for (int y = 0; y < ADest.Height; ++y) {
    uint8_t* out = ADest.Row(y);
    if (AAngle != 90 && AAngle != 180 && AAngle != 270) {
      const uint8_t* in = ASource.Row(y);
      if (bpp == 3) {
        std::memcpy(out, in, static_cast<size_t>(ADest.Width) * 3);
      } else {
        for (int x = 0; x < ADest.Width; ++x, in += bpp) std::memcpy(out + x * 3, in, 3);
      }
    } else {
      for (int x = 0; x < ADest.Width; ++x) std::memcpy(out + x * 3, SourcePixel(ASource, AAngle, x, y), 3);
    }
    if (AInvert)
      for (int i = 0; i < ADest.Width * 3; ++i) out[i] = static_cast<uint8_t>(255 - out[i]);
  }
}

void ShrinkTurned(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest) {
  int tw = 0, th = 0;
  TurnedSize(ASource.Width, ASource.Height, AAngle, tw, th);
  // The largest box: 32-bit sums hold it unless it covers about 2^24 pixels or more.
  const uint64_t boxWidth = uint64_t(tw) / ADest.Width + 2, boxHeight = uint64_t(th) / ADest.Height + 2;
  if (boxWidth * boxHeight * 255 < (uint64_t(1) << 32))
    ShrinkTurnedWith<uint32_t>(ASource, AAngle, AInvert, ADest);
  else
    ShrinkTurnedWith<uint64_t>(ASource, AAngle, AInvert, ADest);
}
