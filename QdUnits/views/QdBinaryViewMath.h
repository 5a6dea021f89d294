#pragma once
// The hex view's arithmetic, free of windows: byte cells and addresses, what a file of a
// given size makes of the grid, the column layout, the texts of the fixed cells, the
// 128-position scroll-bar scale and the bytes between two caret positions.
#include <array>
#include <cstdint>

#include "platform/base/String.h"

inline constexpr int kQdRowBytes = 16;
// The grid's columns: the address, the 16 bytes, a spacer and the character column.
inline constexpr int kQdAddressCol = 0;
inline constexpr int kQdFirstByteCol = 1;
inline constexpr int kQdLastByteCol = 16;
inline constexpr int kQdSpacerCol = 17;
inline constexpr int kQdCharCol = 18;
inline constexpr int kQdColCount = 19;
inline constexpr int kQdMinAddressDigits = 8;
// Both scroll bars run over 0..127, whatever the file's size.
inline constexpr int kQdScrollScale = 127;

enum TQdByteGroup { qbg1Byte, qbg2Byte, qbg4Byte, qbg8Byte, qbg16Byte };

// A byte cell: X the byte column 1..16, Y the grid row from 1, so that the byte's address
// is (X - 1) + (Y - 1) x 16. Y has 64 bits: a file beyond 32 GiB has more rows than a
// 32-bit number holds. (-1, -1) means none.
struct TQdCellCoord {
  int32_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const TQdCellCoord&, const TQdCellCoord&) = default;
};

inline constexpr TQdCellCoord kQdNoCell{-1, -1};

TQdCellCoord MakeCellCoord(int32_t X, int64_t Y);
int64_t CoordToAddress(const TQdCellCoord& ACellCoord);
// A negative address gives kQdNoCell.
TQdCellCoord AddressToCoord(int64_t AAddress);

// Nearest integer, halves to the even neighbour.
int64_t RoundHalfEven(double AValue);

// What a file of a given size makes of the grid. Without a file, or with an empty one,
// there is one empty data row. The last row also holds the end-of-file position (the
// address equal to the size), so a size that is a multiple of 16 ends with a row that
// holds nothing else.
class TQdBinaryGeometry {
 public:
  explicit TQdBinaryGeometry(int64_t AFileSize = 0);

  int64_t FileSize() const { return FFileSize; }
  int64_t DataRowCount() const { return FFileSize / kQdRowBytes + 1; }
  int64_t RowCount() const { return DataRowCount() + 1; }  // with the header row
  // Hex digits of the address column: those of the data row count, at least 8.
  int AddressDigits() const;

  TQdCellCoord FirstCoord() const { return {1, 1}; }
  // The last byte's cell; (1, 1) without bytes.
  TQdCellCoord LastCoord() const;
  TQdCellCoord EofCoord() const { return AddressToCoord(FFileSize); }

  // A byte or the end-of-file position.
  bool IsValidCellCoord(const TQdCellCoord& ACellCoord) const;
  // The byte before, or FirstCoord when there is none.
  TQdCellCoord GetPriorCoord(const TQdCellCoord& ACellCoord) const;
  // The byte after, or LastCoord when that would lie beyond the last byte.
  TQdCellCoord GetNextCoord(const TQdCellCoord& ACellCoord) const;

  // The rightmost column the caret may take in a row: 16, the last byte's in the last
  // byte's row, the end-of-file position's in the row that holds only that.
  int LastColInRow(int64_t ARow) const;
  int ClampColInRow(int ACol, int64_t ARow) const;

  // The largest top row: the last byte's row at the bottom of the screen, or the
  // end-of-file row when it holds nothing else.
  int64_t GetMaxTopRow(int64_t AVisibleRows) const;
  // A top row within FirstCoord.Y .. GetMaxTopRow (FirstCoord.Y when the maximum is not
  // above it).
  int64_t ClampTopRow(int64_t ATopRow, int64_t AVisibleRows) const;

 private:
  int64_t FFileSize;
};

// ---------------------------------------------------------------------------
// Column layout

// Columns one character wider, so that a gap follows each byte group.
bool IsWidenedByteCol(int ACol, TQdByteGroup AByteGroup);

using TQdColWidths = std::array<int, kQdColCount>;
// ACharWidth is the font's average character width.
TQdColWidths ColumnWidths(int ACharWidth, int AAddressDigits, TQdByteGroup AByteGroup);

// The largest left column that still shows the rest of the row: columns 0, 17 and 18
// always take their room, byte columns are added from 16 leftwards. 1 when every column
// fits (the row cannot scroll then), never above 16.
int GetMaxLeftCol(const TQdColWidths& AWidths, int AClientWidth);

// ---------------------------------------------------------------------------
// Texts

// "  " + the row's first address in upper-case hex of at least ADigits digits + ":".
String AddressText(int64_t ARow, int ADigits);
// Header row: "+0".."+F" over the byte columns, the 16 hex digits over the character
// column, nothing elsewhere.
String HeaderText(int ACol);
String HexPair(uint8_t AByte);

// ---------------------------------------------------------------------------
// Scroll bars

// One bar: range 0 .. Page + 126, so that its thumb runs over 0..127.
struct TQdScrollBarInfo {
  bool Shown = false;
  int Page = 1;
  int Max = 127;
  int Pos = 0;
  friend bool operator==(const TQdScrollBarInfo&, const TQdScrollBarInfo&) = default;
};

TQdScrollBarInfo HorzScrollBarInfo(bool AShowBar, int ALeftCol, int AVisibleColCount, int AOldVisibleColCount,
                                   int AMaxLeftCol, int64_t AFileSize);
TQdScrollBarInfo VertScrollBarInfo(bool AShowBar, int64_t ATopRow, int64_t AVisibleRowCount, int64_t ARowCount,
                                   int64_t AFileSize);

// Where a thumb at APos (0..127) puts the left column or the top row.
int ThumbToLeftCol(int APos, int AMaxLeftCol);
int64_t ThumbToTopRow(int APos, int64_t AMaxTopRow);

// ---------------------------------------------------------------------------
// Selections

// First and last selected byte, both included; empty when Last < First.
struct TQdByteRange {
  int64_t First = 0;
  int64_t Last = -1;
  bool Empty() const { return Last < First; }
  bool Contains(int64_t AAddress) const { return AAddress >= First && AAddress <= Last; }
  friend bool operator==(const TQdByteRange&, const TQdByteRange&) = default;
};

// The bytes between two caret positions, as a text selection runs: from the earlier up
// to, not including, the later one. Empty when they are equal.
TQdByteRange RangeBetween(int64_t AFrom, int64_t ATo);

// The byte columns of a row inside the range; false when none is.
bool SelectedColsInRow(const TQdByteRange& ARange, int64_t ARow, int& AFirstCol, int& ALastCol);
