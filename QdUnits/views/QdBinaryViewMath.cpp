/*
 * Implements the hex view's arithmetic. Cell and address conversions saturate through 128-bit
 * math. TQdBinaryGeometry derives its row and column limits from the file size alone, and treats
 * the address equal to the size as one more caret position. Column widths and fixed-cell texts
 * come from the character width and the byte grouping. Both scroll bars map onto the 0..127 scale
 * through FinishScrollBar, with RoundHalfEven doing the rounding. Caret spans become inclusive
 * byte ranges that are then cut row by row into columns.
 */
#include "QdUnits/views/QdBinaryViewMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kByteColCount = kQdLastByteCol - kQdFirstByteCol + 1;

int64_t Clamp64(__int128 AValue) {
  return static_cast<int64_t>(std::clamp<__int128>(AValue, INT64_MIN, INT64_MAX));
}

int ClampToInt(int64_t AValue) { return static_cast<int>(std::clamp<int64_t>(AValue, INT_MIN, INT_MAX)); }

// Position of a bar whose scrolled-to item is APos of AMax - 1.
TQdScrollBarInfo FinishScrollBar(bool AShown, int64_t APage, int64_t AMax, int64_t APos) {
  TQdScrollBarInfo info;
  info.Shown = AShown;
  // The position is scaled to 0..127, or 0 when AMax is 1 or less. For example, APos 5 with AMax
  // 11 gives 5 / 10 x 127 = 63.5, which rounds to the even 64.
  info.Pos = AMax - 1 > 0
                 ? static_cast<int>(std::clamp<int64_t>(
                       RoundHalfEven(static_cast<double>(APos) / static_cast<double>(AMax - 1) * kQdScrollScale), 0,
                       kQdScrollScale))
                 : 0;
  // The page's upper bound keeps Max = Page + 126 from overflowing an int.
  info.Page = ClampToInt(std::clamp<int64_t>(APage, 1, INT_MAX - kQdScrollScale));
  info.Max = info.Page + kQdScrollScale - 1;
  return info;
}

}  // namespace

TQdCellCoord MakeCellCoord(int32_t X, int64_t Y) { return {X, Y}; }

int64_t CoordToAddress(const TQdCellCoord& ACellCoord) {
  // The sum is computed in 128 bits so that a huge Y saturates instead of overflowing. For
  // example, cell (3, 2) gives 2 + 16 = 18.
  return Clamp64(__int128(ACellCoord.X) - 1 + (__int128(ACellCoord.Y) - 1) * kQdRowBytes);
}

TQdCellCoord AddressToCoord(int64_t AAddress) {
  if (AAddress < 0) return kQdNoCell;
  // Address 18 gives X = 18 % 16 + 1 = 3 and Y = 18 / 16 + 1 = 2.
  return {static_cast<int32_t>(AAddress % kQdRowBytes + 1), AAddress / kQdRowBytes + 1};
}

int64_t RoundHalfEven(double AValue) {
  // The default rounding mode rounds halves to even.
  double r = std::nearbyint(AValue);
  // Both bounds lie just inside the int64 range, so the cast below never sees a value it cannot
  // represent.
  if (!(r > -9.2e18)) return INT64_MIN;  // also NaN
  if (r > 9.2e18) return INT64_MAX;
  return static_cast<int64_t>(r);
}

// ---------------------------------------------------------------------------

TQdBinaryGeometry::TQdBinaryGeometry(int64_t AFileSize) : FFileSize(std::max<int64_t>(AFileSize, 0)) {}

int TQdBinaryGeometry::AddressDigits() const {
  return std::max(kQdMinAddressDigits, static_cast<int>(IntToHex(static_cast<uint64_t>(DataRowCount()), 1).size()));
}

TQdCellCoord TQdBinaryGeometry::LastCoord() const {
  return FFileSize > 0 ? AddressToCoord(FFileSize - 1) : FirstCoord();
}

bool TQdBinaryGeometry::IsValidCellCoord(const TQdCellCoord& ACellCoord) const {
  if (ACellCoord.X < kQdFirstByteCol || ACellCoord.X > kQdLastByteCol) return false;
  // LastCoord.Y + 1 admits the end-of-file row of a size that is a multiple of 16. The address
  // test then rejects cells past the size. With size 32, (1, 3) at address 32 passes and (2, 3) at
  // address 33 fails.
  if (ACellCoord.Y < FirstCoord().Y || ACellCoord.Y > LastCoord().Y + 1) return false;
  int64_t address = CoordToAddress(ACellCoord);
  return address >= 0 && address <= FFileSize;
}

TQdCellCoord TQdBinaryGeometry::GetPriorCoord(const TQdCellCoord& ACellCoord) const {
  int64_t address = CoordToAddress(ACellCoord);
  return address - 1 >= 0 ? AddressToCoord(address - 1) : FirstCoord();
}

TQdCellCoord TQdBinaryGeometry::GetNextCoord(const TQdCellCoord& ACellCoord) const {
  int64_t address = CoordToAddress(ACellCoord);
  // A negative address, such as kQdNoCell's -34, restarts at the first cell.
  if (address < 0) return FirstCoord();
  // Next never reaches the end-of-file position. In an empty file, FFileSize - 1 is -1, so the
  // result is (1, 1).
  return address < FFileSize - 1 ? AddressToCoord(address + 1) : LastCoord();
}

int TQdBinaryGeometry::LastColInRow(int64_t ARow) const {
  TQdCellCoord last = LastCoord();
  if (ARow < last.Y) return kQdLastByteCol;
  if (ARow == last.Y) return last.X;
  // Rows past the last byte's row take the end-of-file position's column. With size 32, row 3
  // gives column 1.
  return EofCoord().X;
}

int TQdBinaryGeometry::ClampColInRow(int ACol, int64_t ARow) const {
  return std::clamp(ACol, kQdFirstByteCol, LastColInRow(ARow));
}

int64_t TQdBinaryGeometry::GetMaxTopRow(int64_t AVisibleRows) const {
  // The row of the end-of-file position is the last byte's row, or the one after it when
  // the size is a multiple of 16 (and the only row of an empty file).
  return DataRowCount() - AVisibleRows + 1;
}

int64_t TQdBinaryGeometry::ClampTopRow(int64_t ATopRow, int64_t AVisibleRows) const {
  int64_t maxTop = GetMaxTopRow(AVisibleRows);
  // The early return is needed because std::clamp requires the lower bound to be no greater than
  // the upper one.
  if (maxTop <= FirstCoord().Y) return FirstCoord().Y;
  return std::clamp(ATopRow, FirstCoord().Y, maxTop);
}

// ---------------------------------------------------------------------------

bool IsWidenedByteCol(int ACol, TQdByteGroup AByteGroup) {
  if (ACol < kQdFirstByteCol || ACol > kQdLastByteCol) return false;
  if (AByteGroup == qbg1Byte) return true;
  // The group size is 2 to the power of the enum value. With qbg4Byte, columns 4, 8 and 12 are
  // widened. Column 16 is never widened in groups.
  int groupBytes = 1 << std::clamp(static_cast<int>(AByteGroup), 0, 4);
  return ACol % groupBytes == 0 && ACol != kQdLastByteCol;
}

TQdColWidths ColumnWidths(int ACharWidth, int AAddressDigits, TQdByteGroup AByteGroup) {
  TQdColWidths widths{};
  widths[kQdAddressCol] = (AAddressDigits + 4) * ACharWidth;
  for (int col = kQdFirstByteCol; col <= kQdLastByteCol; ++col)
    widths[col] = (IsWidenedByteCol(col, AByteGroup) ? 3 : 2) * ACharWidth + 2;
  widths[kQdSpacerCol] = 4 * ACharWidth;
  widths[kQdCharCol] = kByteColCount * ACharWidth;
  return widths;
}

int GetMaxLeftCol(const TQdColWidths& AWidths, int AClientWidth) {
  int64_t used = int64_t(AWidths[kQdAddressCol]) + AWidths[kQdSpacerCol] + AWidths[kQdCharCol];
  for (int col = kQdLastByteCol; col >= kQdFirstByteCol; --col) {
    used += AWidths[col];
    // The first column that no longer fits means the one to its right is the leftmost that does.
    // If column 16 alone overflows, min keeps the result at 16.
    if (used > AClientWidth) return std::min(col + 1, kQdLastByteCol);
  }
  return 1;
}

// ---------------------------------------------------------------------------

String AddressText(int64_t ARow, int ADigits) {
  // Rows below 1 count as row 1. With row 3 and 8 digits, the text is "  00000020:".
  uint64_t address = static_cast<uint64_t>(std::max<int64_t>(ARow - 1, 0)) * kQdRowBytes;
  return u"  " + IntToHex(address, ADigits) + u":";
}

String HeaderText(int ACol) {
  if (ACol >= kQdFirstByteCol && ACol <= kQdLastByteCol) return u"+" + IntToHex(ACol - kQdFirstByteCol, 1);
  if (ACol == kQdCharCol) return u"0123456789ABCDEF";
  return {};
}

String HexPair(uint8_t AByte) { return IntToHex(AByte, 2); }

// ---------------------------------------------------------------------------

TQdScrollBarInfo HorzScrollBarInfo(bool AShowBar, int ALeftCol, int AVisibleColCount, int AOldVisibleColCount,
                                   int AMaxLeftCol, int64_t AFileSize) {
  constexpr int kScrollingCols = kQdColCount - 1;
  // kScrollingCols is 18. When the bar is hidden, the page is clamped to 1 and Max to 2.
  bool shown = AShowBar && (ALeftCol > 1 || AVisibleColCount < kScrollingCols) && AFileSize > 0;
  if (!shown) return FinishScrollBar(false, 0, 2, ALeftCol - 1);
  int hidden = std::max(kQdColCount - AOldVisibleColCount, 1);
  // The page is proportional to the visible columns over the hidden ones. For example, 10 columns
  // over 9 gives 141.
  int64_t page = RoundHalfEven(double(AOldVisibleColCount) * kQdScrollScale / hidden);
  return FinishScrollBar(true, page, AMaxLeftCol, ALeftCol - 1);
}

TQdScrollBarInfo VertScrollBarInfo(bool AShowBar, int64_t ATopRow, int64_t AVisibleRowCount, int64_t ARowCount,
                                   int64_t AFileSize) {
  // ARowCount counts the header row, so ARowCount - 1 is the number of data rows.
  bool shown = AShowBar && AVisibleRowCount < ARowCount - 1 && AFileSize > 0;
  if (!shown) return FinishScrollBar(false, 0, 2, ATopRow - 1);
  // With 20 visible rows of 101, the page is 20 x 127 / 81, about 31.4, which rounds to 31.
  int64_t page = RoundHalfEven(double(AVisibleRowCount) * kQdScrollScale / double(ARowCount - AVisibleRowCount));
  return FinishScrollBar(true, page, ARowCount - AVisibleRowCount, ATopRow - 1);
}

int ThumbToLeftCol(int APos, int AMaxLeftCol) {
  return ClampToInt(RoundHalfEven(double(AMaxLeftCol) * APos / kQdScrollScale));
}

int64_t ThumbToTopRow(int APos, int64_t AMaxTopRow) {
  // Position 127 multiplies by exactly 1.0, so it reaches AMaxTopRow without rounding loss.
  return RoundHalfEven(double(APos) / kQdScrollScale * double(AMaxTopRow));
}

// ---------------------------------------------------------------------------

TQdByteRange RangeBetween(int64_t AFrom, int64_t ATo) {
  if (AFrom == ATo) return {};
  // The later position is excluded, so 10 to 4 gives {4, 9}.
  return {std::min(AFrom, ATo), std::max(AFrom, ATo) - 1};
}

bool SelectedColsInRow(const TQdByteRange& ARange, int64_t ARow, int& AFirstCol, int& ALastCol) {
  if (ARange.Empty() || ARow < 1) return false;
  int64_t rowStart = CoordToAddress({kQdFirstByteCol, ARow});
  int64_t rowEnd = rowStart + kQdRowBytes - 1;
  if (ARange.Last < rowStart || ARange.First > rowEnd) return false;
  // With range {20, 40}, row 2 (bytes 16..31) gives columns 5..16 and row 3 (bytes 32..47) gives
  // columns 1..9.
  AFirstCol = static_cast<int>(std::max(ARange.First, rowStart) - rowStart) + kQdFirstByteCol;
  ALastCol = static_cast<int>(std::min(ARange.Last, rowEnd) - rowStart) + kQdFirstByteCol;
  return true;
}
