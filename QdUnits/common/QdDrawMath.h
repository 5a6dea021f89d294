#pragma once
// Integer helpers of the drawing code.

// AValue within ALow..AHigh, stepping past either end comes out at the other:
// ALow when AHigh <= ALow, AHigh when AValue < ALow, ALow when AValue > AHigh.
int WrapRange(int AValue, int ALow, int AHigh);

// ALow <= AValue <= AHigh.
bool InRangeInt(int AValue, int ALow, int AHigh);

// Offset from the top of a row AHeight pixels high that centres a line AFontHeight
// pixels high: half the difference rounded down, or, when the font is taller, rounded
// to the nearest with halves to even (-1 gives 0, -3 gives -2).
int CenterOffset(int AHeight, int AFontHeight);
