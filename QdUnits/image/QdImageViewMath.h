#pragma once
// The arithmetic of the image view, kept apart from windows so that it is tested
// natively: fit rates, placing the image, the auto-scroll step, and the pixel work of a
// rendering (quarter turns, inversion and the box filter read straight from the
// unturned pixels, so no turned full-size copy is made to shrink it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The fit mode; its ordinal is stored in the settings file.
enum TQdScalingType : uint8_t { qstToNone, qstToWidth, qstToHeight, qstToWindow, qstToCustom };

// Nearest integer, halves to even, kept inside the int range (NaN gives 0).
int RoundToInt(double AValue);

// Free pixels the one-pixel frame needs on each side of the image.
inline int FrameMargin(bool AShowFrame) { return AShowFrame ? 1 : 0; }

struct TFitInput {
  int ImageWidth = 0;   // unturned
  int ImageHeight = 0;
  int Angle = 0;        // a quarter turn swaps the sides
  int ViewWidth = 0;    // the control's outer size
  int ViewHeight = 0;
  int Margin = 0;
  int VScrollWidth = 0;   // what a vertical bar takes from the width
  int HScrollHeight = 0;  // what a horizontal bar takes from the height
  double CustomRate = 1.0;
};

// The rate of a fit mode. May be 0, negative or not finite (a view smaller than its
// margins, a custom rate from a settings file): see IsUsableRate.
double ComputeFitRate(TQdScalingType AType, const TFitInput& AInput);
// Only a rate above 0 (and finite) can be rendered.
bool IsUsableRate(double ARate);

// Left (or top) of the image child on one axis: centred when it is smaller than the
// client area, never nearer the edge than the margin; at the margin when it is not
// smaller and the bar is at 0; else where scrolling put it (ACurrent).
int CenteredPosition(int AClientSize, int AChildSize, int AMargin, int AScrollPosition, int ACurrent);

// Pixels one auto-scroll tick moves on an axis: the cursor's offset from the origin in
// percent of the client size, truncated toward zero; 0 for an axis of no size.
int AutoScrollStep(int AOffset, int AClientSize);

// Size after a quarter turn.
void TurnedSize(int AWidth, int AHeight, int AAngle, int& ATurnedWidth, int& ATurnedHeight);
// A side reduced by ARate: Round(side x rate), at least 1.
int ShrunkSide(int ASide, double ARate);
// Box i of a reduction of ASource pixels to ADest covers [edges[i], edges[i + 1]).
std::vector<int> BoxEdges(int ASource, int ADest);

// Pixels in memory, rows ARowBytes apart, blue, green, red first in each pixel.
struct TPixelRows {
  const uint8_t* Bits = nullptr;
  ptrdiff_t RowBytes = 0;
  int Width = 0;
  int Height = 0;
  int BytesPerPixel = 3;  // 3 or 4 (the fourth byte is not read)
  int FirstRow = 0;       // the row Bits holds: a band of a taller picture begins past 0
  const uint8_t* Row(int y) const { return Bits + static_cast<ptrdiff_t>(y - FirstRow) * RowBytes; }
};
// A 24-bit destination.
struct TPixelTarget {
  uint8_t* Bits = nullptr;
  ptrdiff_t RowBytes = 0;
  int Width = 0;
  int Height = 0;
  uint8_t* Row(int y) const { return Bits + static_cast<ptrdiff_t>(y) * RowBytes; }
};

// ADest (TurnedSize of the source) = the source turned clockwise by AAngle (0, 90, 180,
// 270), every byte b as 255 - b when AInvert.
void TurnAndInvert(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest);
// ADest = the same pixels as turning, inverting and then box-filtering down to ADest's
// size (ShrunkSide of each turned side for a rate below 1) would give. The source is read
// once, row by row whatever the turn; the work memory of each part is one destination
// row and the sums of a strip of source columns. A large source is split into
// ShrinkParts(ASource) parts run on the shared worker pool.
void ShrinkTurned(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest);
// As above in at most AParts parts of whole bands of source rows, run on the shared worker
// pool and the calling thread (1: on the calling thread alone); the pixels do not change.
void ShrinkTurned(const TPixelRows& ASource, int AAngle, bool AInvert, const TPixelTarget& ADest, int AParts);
// The parts ShrinkTurned splits a source into: 1 for small pictures, which then never
// start the worker pool.
int ShrinkParts(const TPixelRows& ASource);

// The box filter of ShrinkTurned (unturned, not inverted) for a picture that arrives row
// by row from the top, as a decoder makes it: only one band of boxes' rows is kept, and
// each band is reduced to its destination row as soon as its last row is in. The
// destination's pixels are those ShrinkTurned gives for the whole picture.
class TBandShrinker {
 public:
  // ASourceWidth x ASourceHeight pixels of 3 bytes (blue, green, red) into ADest, whose
  // size is at most the source's on each axis.
  TBandShrinker(int ASourceWidth, int ASourceHeight, const TPixelTarget& ADest);
  ~TBandShrinker();
  TBandShrinker(const TBandShrinker&) = delete;
  TBandShrinker& operator=(const TBandShrinker&) = delete;

  // The memory of the next source row; then RowDone once it is written.
  uint8_t* NextRow();
  void RowDone();
  // Source rows taken so far.
  int RowsDone() const { return FRow; }

 private:
  class TFilter;
  int FWidth;
  int FHeight;
  TPixelTarget FDest;
  std::vector<int> FEdges;  // band i holds source rows [FEdges[i], FEdges[i + 1])
  std::vector<uint8_t> FBand;
  int FRow = 0;   // the next source row
  int FBandIndex = 0;
  TPixelRows FRows;
  std::unique_ptr<TFilter> FFilter;
};
