#pragma once
// The arithmetic of thumbnail cells: sizes kept within their bounds and where a
// picture or an icon sits in a square cell.
#include <span>

#include "platform/base/Geometry.h"

inline constexpr int QdThumbnailMinSize = 16;
inline constexpr int QdThumbnailMaxSize = 320;

// The cell edge kept within 16..320.
int ClampThumbnailSize(int AValue);

// The icon edge SetIconSize keeps: a value not among AAllowed becomes 48; one above the
// cell edge is replaced by the largest allowed size below it (when there is one).
// AAllowed is in ascending order.
int FitIconSize(int AValue, int ACellSize, std::span<const int> AAllowed);

// The edge left to a picture inside the frame.
int ThumbnailInnerEdge(int ACellSize, bool AShowFrame, int AFrameWidth);

// A picture's size once it fits AEdge x AEdge: reduced, keeping its ratio, when either
// side is longer than AEdge (the height counts as the longer side of a square); a
// picture within the edge keeps its size. No side becomes smaller than 1.
TSize ThumbnailTargetSize(int AWidth, int AHeight, int AEdge);

// The rectangle of a picture of ASize centred in a cell of ACellSize.
TRect CentredInCell(TSize ASize, int ACellSize);

// Where a system icon of AIconSize pixels at 96 dots per inch starts (on both axes) in
// the cell, the icon scaled by ADpiFactor.
int SystemIconOffset(int AIconSize, double ADpiFactor, int ACellSize);
// The icon edge scaled by ADpiFactor, rounded half to even.
int ScaledIconSize(int AIconSize, double ADpiFactor);
