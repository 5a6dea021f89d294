#include "QdUnits/image/QdImageViewMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/base/WorkerPool.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The box filter. Whatever the turn, the source is read row by row from the top: a turn
// only reverses the order of the boxes along a source axis and, for a quarter turn, puts
// the source's rows on the destination's columns. So a turned reduction reads memory the
// way an unturned one does.

// The boxes along one source axis in ascending order, and where box i lands on its
// destination axis.
struct TSourceBoxes {
  std::vector<int> Edges;  // Count() + 1 edges from 0 to the side
  bool Reversed = false;   // box i lands at Count() - 1 - i
  int Count() const { return static_cast<int>(Edges.size()) - 1; }
  int Place(int i) const { return Reversed ? Count() - 1 - i : i; }
};

// The boxes of a turned axis read on the source axis, which runs against the turned one
// when AReversed.
TSourceBoxes SourceBoxes(std::vector<int> ATurnedEdges, bool AReversed) {
  TSourceBoxes boxes;
  boxes.Reversed = AReversed;
  if (AReversed) {
    const int n = static_cast<int>(ATurnedEdges.size()) - 1, side = ATurnedEdges[n];
    boxes.Edges.resize(ATurnedEdges.size());
    for (int i = 0; i <= n; ++i) boxes.Edges[i] = side - ATurnedEdges[n - i];
  } else {
    boxes.Edges = std::move(ATurnedEdges);
  }
  return boxes;
}

// 257 rows of bytes sum to at most 65535: column sums of that many rows fit 16 bits.
constexpr int kChunkRows = 257;
// Pixels of a row summed down at once: the column sums stay in the nearest caches, and
// the work memory stays small however wide the picture is.
constexpr int kStripPixels = 8192;

// Column sums of rows [AFirst, ALast) (at most kChunkRows), bytes [AFrom, ATo) of each.
void SumDown(const TPixelRows& s, int AFirst, int ALast, size_t AFrom, size_t ATo, uint16_t* AOut) {
  const size_t n = ATo - AFrom;
  const uint8_t* first = s.Row(AFirst) + AFrom;
  size_t i = 0;
#ifdef __SSE2__
  // Sixteen columns at a time, down all the rows, in registers.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i low = zero, high = zero;
    const uint8_t* p = first + i;
    for (int r = AFirst; r < ALast; ++r, p += s.RowBytes) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
      high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + i), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + i + 8), high);
  }
#endif
  if (i == n) return;
  std::fill(AOut + i, AOut + n, uint16_t(0));
  const uint8_t* row = first;
  for (int r = AFirst; r < ALast; ++r, row += s.RowBytes)
    for (size_t k = i; k < n; ++k) AOut[k] = static_cast<uint16_t>(AOut[k] + row[k]);
}

// Truncated means of sums over n pixels, for the inverted bytes when asked.
class TMean {
 public:
  // Box sizes alternate between a few values: the factors of the last two are kept.
  void SetCount(uint64_t AN) {
    if (AN == FFactors[0].N) return;
    std::swap(FFactors[0], FFactors[1]);
    if (AN != FFactors[0].N) FFactors[0] = TFactor(AN);
  }
  uint8_t operator()(uint64_t ASum, bool AInvert) const {
    const TFactor& f = FFactors[0];
    const uint64_t v = AInvert ? 255 * f.N - ASum : ASum;
    if (f.Multiplier) return static_cast<uint8_t>((v * f.Multiplier) >> 40);
    uint64_t q = static_cast<uint64_t>(double(v) * f.Reciprocal);
    if (q * f.N > v)
      --q;
    else if ((q + 1) * f.N <= v)
      ++q;
    return static_cast<uint8_t>(q);
  }

 private:
  struct TFactor {
    TFactor() = default;
    // An integer division per byte costs more than the whole box sum. Below 2^15 pixels
    // a box's truncated mean is (v x m) >> 40 with m = 2^40 / n + 2 from a double
    // quotient: m exceeds 2^40 / n by more than 0 and at most about 2, so the product
    // overshoots v / n by less than 2 x 255 n / 2^40 < 1 / n, never a whole step.
    // Larger boxes: by a multiplication, corrected by one where rounding missed.
    explicit TFactor(uint64_t AN)
        : N(AN),
          Multiplier(AN < (uint64_t(1) << 15) ? static_cast<uint64_t>(double(uint64_t(1) << 40) / double(AN)) + 2 : 0),
          Reciprocal(1.0 / double(AN)) {}
    uint64_t N = 0;
    uint64_t Multiplier = 0;  // 0: by Reciprocal
    double Reciprocal = 0;
  };
  TFactor FFactors[2];
};

// Adds the column sums of pixels [AFrom, ATo) (APixelBytes apart) to ABox. Reads up to
// one sum past the last pixel.
template <int APixelBytes>
void SumAcross(const uint16_t* AFrom, const uint16_t* ATo, uint64_t* ABox) {
  // A strip's sums stay below 8192 x 65535 < 2^32.
#ifdef __SSE2__
  // A pixel's blue, green and red (and what follows) as four 32-bit lanes.
  const __m128i zero = _mm_setzero_si128();
  __m128i sum = zero;
  for (const uint16_t* p = AFrom; p < ATo; p += APixelBytes)
    sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero));
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
  ABox[0] += lanes[0];
  ABox[1] += lanes[1];
  ABox[2] += lanes[2];
#else
  uint32_t blue = 0, green = 0, red = 0;
  for (const uint16_t* p = AFrom; p < ATo; p += APixelBytes) {
    blue += p[0];
    green += p[1];
    red += p[2];
  }
  ABox[0] += blue;
  ABox[1] += green;
  ABox[2] += red;
#endif
}

class TBoxFilter {
 public:
  TBoxFilter(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest)
      : FSource(ASource), FInvert(AInvert), FDest(ADest) {
    int tw = 0, th = 0;
    TurnedSize(ASource.Width, ASource.Height, AAngle, tw, th);
    std::vector<int> xs = BoxEdges(tw, ADest.Width), ys = BoxEdges(th, ADest.Height);
    // Destination pixel (x, y) of a turn comes from source column and row (see RotateBitmap):
    //   90: (y, H - 1 - x)   180: (W - 1 - x, H - 1 - y)   270: (W - 1 - y, x)
    FQuarter = AAngle == 90 || AAngle == 270;
    if (FQuarter) {
      FRows = SourceBoxes(std::move(xs), AAngle == 90);
      FColumns = SourceBoxes(std::move(ys), AAngle == 270);
    } else {
      FRows = SourceBoxes(std::move(ys), AAngle == 180);
      FColumns = SourceBoxes(std::move(xs), AAngle == 180);
    }
  }

  // One strip's column sums and one more pixel's, which SumAcross may read.
  size_t ColumnMemory() const {
    return static_cast<size_t>(std::min(FSource.Width, kStripPixels) + 1) * FSource.BytesPerPixel;
  }
  size_t BoxMemory() const { return static_cast<size_t>(FColumns.Count()) * 3; }

  // Bands of boxes along the source's rows: band i reads source rows [Edges[i],
  // Edges[i + 1]) and writes its own destination pixels only (a destination row, or a
  // column after a quarter turn), so bands can be worked on at once.
  int Bands() const { return FRows.Count(); }

  // Bands [AFirst, ALast), with work memory of its own.
  void Run(int AFirst, int ALast) const {
    std::vector<uint16_t> columns(ColumnMemory());
    std::vector<uint64_t> boxes(BoxMemory());
    TMean mean;
    for (int i = AFirst; i < ALast; ++i) Band(i, columns.data(), boxes.data(), mean);
  }

 private:
  void Band(int i, uint16_t* AColumns, uint64_t* ABoxes, TMean& AMean) const {
    const int r0 = FRows.Edges[i], r1 = FRows.Edges[i + 1];
    const int bpp = FSource.BytesPerPixel;
    const std::vector<int>& ce = FColumns.Edges;
    if (FSource.Width <= kStripPixels && r1 - r0 <= kChunkRows) {
      // One strip and one pass down (most photos): each box is summed and written at once.
      SumDown(FSource, r0, r1, 0, size_t(FSource.Width) * bpp, AColumns);
      for (int j = 0; j < FColumns.Count(); ++j) {
        uint64_t box[3] = {0, 0, 0};
        const uint16_t* p = AColumns + size_t(ce[j]) * bpp;
        const uint16_t* e = AColumns + size_t(ce[j + 1]) * bpp;
        if (bpp == 3)
          SumAcross<3>(p, e, box);
        else
          SumAcross<4>(p, e, box);
        Write(i, j, box, AMean);
      }
      return;
    }
    std::fill(ABoxes, ABoxes + BoxMemory(), uint64_t(0));
    for (int a = 0; a < FSource.Width; a += kStripPixels) {
      const int b = std::min(FSource.Width, a + kStripPixels);
      // The first box that reaches into the strip.
      const int j0 = static_cast<int>(std::upper_bound(ce.begin(), ce.end(), a) - ce.begin()) - 1;
      for (int r = r0; r < r1; r += kChunkRows) {
        SumDown(FSource, r, std::min(r1, r + kChunkRows), size_t(a) * bpp, size_t(b) * bpp, AColumns);
        for (int j = j0; j < FColumns.Count() && ce[j] < b; ++j) {
          const uint16_t* p = AColumns + size_t(std::max(ce[j], a) - a) * bpp;
          const uint16_t* e = AColumns + size_t(std::min(ce[j + 1], b) - a) * bpp;
          if (bpp == 3)
            SumAcross<3>(p, e, ABoxes + size_t(j) * 3);
          else
            SumAcross<4>(p, e, ABoxes + size_t(j) * 3);
        }
      }
    }
    for (int j = 0; j < FColumns.Count(); ++j) Write(i, j, ABoxes + size_t(j) * 3, AMean);
  }

  // The mean of box j of band i from its sums, to its place in the destination.
  void Write(int i, int j, const uint64_t* ABox, TMean& AMean) const {
    const std::vector<int>& re = FRows.Edges;
    const std::vector<int>& ce = FColumns.Edges;
    const int place = FRows.Place(i), other = FColumns.Place(j);
    uint8_t* out = FQuarter ? FDest.Row(other) + static_cast<ptrdiff_t>(place) * 3
                            : FDest.Row(place) + static_cast<ptrdiff_t>(other) * 3;
    AMean.SetCount(uint64_t(re[i + 1] - re[i]) * uint64_t(ce[j + 1] - ce[j]));
    for (int k = 0; k < 3; ++k) out[k] = AMean(ABox[k], FInvert);
  }

  const TPixelRows& FSource;
  bool FInvert;
  const TPixelTarget& FDest;
  bool FQuarter = false;
  TSourceBoxes FRows, FColumns;
};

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

int ShrinkParts(const TPixelRows& ASource) {
  // Below about two million pixels, waking the workers (a few hundred microseconds under
  // Wine) costs more than it saves; thumbnails never start the pool.
  constexpr int64_t kParallelPixels = int64_t(1) << 21;
  if (int64_t{ASource.Width} * ASource.Height < kParallelPixels) return 1;
  return TWorkerPool::SharedParts();
}

void ShrinkTurned(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest) {
  ShrinkTurned(ASource, AAngle, AInvert, ADest, ShrinkParts(ASource));
}

void ShrinkTurned(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest, int AParts) {
  const TBoxFilter filter(ASource, AAngle, AInvert, ADest);
  const int bands = filter.Bands(), parts = std::clamp(AParts, 1, std::max(bands, 1));
  // Whole bands to each part, in source order.
  auto band = [bands, parts](int p) { return static_cast<int>(int64_t{bands} * p / parts); };
  TWorkerPool::RunShared(parts, [&](int p) { filter.Run(band(p), band(p + 1)); });
}

class TBandShrinker::TFilter : public TBoxFilter {
 public:
  using TBoxFilter::TBoxFilter;
};

TBandShrinker::TBandShrinker(int ASourceWidth, int ASourceHeight, const TPixelTarget& ADest)
    : FWidth(ASourceWidth), FHeight(ASourceHeight), FDest(ADest), FEdges(BoxEdges(ASourceHeight, ADest.Height)) {
  int tallest = 0;
  for (size_t i = 0; i + 1 < FEdges.size(); ++i) tallest = std::max(tallest, FEdges[i + 1] - FEdges[i]);
  FBand.resize(static_cast<size_t>(FWidth) * 3 * tallest);
  FRows.Bits = FBand.data();
  FRows.RowBytes = static_cast<ptrdiff_t>(FWidth) * 3;
  FRows.Width = FWidth;
  FRows.Height = FHeight;
  FRows.BytesPerPixel = 3;
  FFilter = std::make_unique<TFilter>(FRows, 0, false, FDest);
}

TBandShrinker::~TBandShrinker() = default;

uint8_t* TBandShrinker::NextRow() {
  if (FRow >= FHeight) throw std::out_of_range("TBandShrinker: more rows than the picture has");
  return FBand.data() + static_cast<ptrdiff_t>(FRow - FEdges[FBandIndex]) * FRows.RowBytes;
}

void TBandShrinker::RowDone() {
  if (++FRow < FEdges[FBandIndex + 1]) return;
  FRows.FirstRow = FEdges[FBandIndex];
  FFilter->Run(FBandIndex, FBandIndex + 1);
  ++FBandIndex;
}
