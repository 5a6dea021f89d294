#pragma once
// The display lines of the text view: every source line broken into lines of at most
// ColumnCount columns by Japanese line-breaking rules, followed by the end-of-file line,
// and the conversions between character, column and source coordinates.
//
// A display line is kept as the place where it starts in its source line (9 bytes); its
// characters, widths and TQdTextDataItem are made when they are asked for, so a large
// file costs little beyond its decoded text.
#include <cstdint>
#include <memory>
#include <vector>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "QdUnits/views/QdTextSource.h"
#include "platform/base/String.h"

// ")" "," "." ">" "]" "}" and 、。，．：；？！’”）〕］｝〉》」』】
inline constexpr char16_t kQdDefaultHangingChars[] =
    u"),.>]}\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\u2019\u201D\uFF09\u3015\uFF3D\uFF5D\u3009\u300B"
    u"\u300D\u300F\u3011";
// "(" "<" "[" "^" "{" and ｢‘“（〔［｛〈《「『【
inline constexpr char16_t kQdDefaultRunDownChars[] =
    u"(<[^{\uFF62\u2018\u201C\uFF08\u3014\uFF3B\uFF5B\u3008\u300A\u300C\u300E\u3010";

// Column counts come from settings files; outside these bounds they are brought inside.
inline constexpr int kQdMinColumnCount = 1;
inline constexpr int kQdMaxColumnCount = 1000000;
int ClampColumnCount(int AColumnCount);

// The options that decide where lines break.
struct TQdTextLayoutOptions {
  int ColumnCount = 80;
  String HangingChars = kQdDefaultHangingChars;
  String RunDownChars = kQdDefaultRunDownChars;
};

// Columns of one UTF-16 unit at a column of its source line: 2 for wide and ambiguous
// characters, up to the next multiple of 4 for a tab, else 1 (each surrogate half too).
int QdUnitWidth(char16_t AChar, uint32_t ASourceColumn);

class TQdTextLayout {
 public:
  // The layout reads its characters from ASource, which must outlive it.
  explicit TQdTextLayout(const TQdTextSource& ASource) : FSource(ASource) {}

  // Breaks every source line anew; without source lines this is the empty view's layout
  // (one empty display line and no end-of-file line).
  void Build(const TQdTextLayoutOptions& AOptions);
  // The same in AParts runs of source lines at once on the shared worker pool (1: on the
  // calling thread alone); the display lines do not depend on it.
  void Build(const TQdTextLayoutOptions& AOptions, int AParts);
  // The runs Build splits a text into: 1 for small texts, which then never wake the pool.
  static int BuildParts(const TQdTextSource& ASource);
  void Clear();

  bool HasText() const { return !FLines.empty(); }
  // Display lines, the end-of-file line included.
  int LineCount() const { return HasText() ? static_cast<int>(FLines.size()) + 1 : 1; }
  // Decimal digits of LineCount, at least 6.
  int LineNumberDigits() const;
  bool IsEofLine(int ALine) const { return HasText() && ALine == static_cast<int>(FLines.size()); }
  TQdCoord FirstCoord() const { return MakeCoord(1, 0); }
  // The line-break position of the last text line; (1, 0) when empty.
  TQdCoord LastCoord() const;

  // What display line ALine holds; EListError outside 0..LineCount - 1.
  StringView LineStr(int ALine) const;
  bool NeedLineBreakChar(int ALine) const;
  TQdCoord SrcCoord(int ALine) const;
  // Entries of the line's CharWidthArray: its characters and the line-break mark.
  int PositionCount(int ALine) const;
  TBytes CharWidths(int ALine) const;
  // The width of position X of line Y (1 outside the line).
  int CharWidth(const TQdCoord& ACharCoord) const;
  // Fills LineStr, NeedLineBreakChar, SrcCoord and CharWidthArray; DxArray is emptied.
  void GetTextDataItem(int ALine, TQdTextDataItem& AItem) const;

  // The width routines of TQdTextDataList, on display line ALine.
  int GetTotalCharWidth(int ALine) const;
  int GetColumnIndexOfChar(int x, int ALine) const;
  int GetCharIndexOfColumn(int AColumn, int ALine, bool& IsLeadPos) const;

  // (the character at column AColumn of line ALine, ALine); X is -1 beyond the line.
  TQdCoord ColumnLineToCharCoord(int AColumn, int ALine) const;
  // (1-based index in the source line, source line): 0 on an empty source line, the
  // line's length + 1 at its line-break mark; Y is -1 on the end-of-file line.
  TQdCoord CharCoordToSrcCoord(const TQdCoord& ACharCoord) const;
  // The display position of a source position; (-1, -1) when no display line holds it.
  TQdCoord SrcCoordToCharCoord(const TQdCoord& ASrcCoord) const;
  // (0-based column in the whole source line, source line); (X - 1, -1) on the
  // end-of-file line.
  TQdCoord CharCoordToSrcColumnLineCoord(const TQdCoord& ACharCoord) const;

  // Steps between positions; they never leave the text lines.
  TQdCoord GetPriorCharCoord(const TQdCoord& ACharCoord) const;
  TQdCoord GetNextCharCoord(const TQdCoord& ACharCoord) const;
  TQdCoord GetNeighborCharCoord(const TQdCoord& ACharCoord, int ADistance) const;
  // A position on an existing line up to the end-of-file line.
  bool IsValidCharCoord(const TQdCoord& ACharCoord) const;

 private:
  struct TDisplayLine {
    int32_t SrcLine;
    int32_t SrcIndex;          // 0-based start in the source line
    uint8_t StartColumnMod4;   // the source column of that start, for tab widths
    bool LineBreak;            // the last display line of its source line
  };

  // The display lines in blocks of a fixed size: a large text's lines are never copied
  // to a bigger buffer nor reserved far beyond their count, and a rebuild reuses the
  // blocks of the last one.
  class TDisplayLines {
   public:
    bool empty() const { return FCount == 0; }
    size_t size() const { return FCount; }
    TDisplayLine operator[](size_t AIndex) const {
      const TBlock& block = *FBlocks[AIndex / kBlockSize];
      const size_t k = AIndex % kBlockSize;
      return {block.SrcLine[k], block.SrcIndex[k], static_cast<uint8_t>(block.Flags[k] & 3), (block.Flags[k] & 4) != 0};
    }
    void push_back(const TDisplayLine& ALine);
    // ACount lines, those beyond the present ones unset until Set; lines apart may be set
    // from different threads at once.
    void Resize(size_t ACount);
    void Set(size_t AIndex, const TDisplayLine& ALine);
    // Keeps the blocks for the next build; FreeUnused gives back those it did not fill.
    void Reset() { FCount = 0; }
    void FreeUnused();
    void clear();

   private:
    static constexpr size_t kBlockSize = 4096;
    // Field by field: 9 bytes a line instead of a padded 12.
    struct TBlock {
      int32_t SrcLine[kBlockSize];
      int32_t SrcIndex[kBlockSize];
      uint8_t Flags[kBlockSize];  // StartColumnMod4, and 4 for LineBreak
    };
    std::vector<std::unique_ptr<TBlock>> FBlocks;
    size_t FCount = 0;
  };

  void CheckLine(int ALine) const;
  // The item of the empty view's line or of the end-of-file line; null for a text line.
  const TQdTextDataItem* NoSourceItem(int ALine) const;
  int SegmentLength(size_t AIndex) const;
  TQdTextDataList SingleLineList(int ALine) const;

  const TQdTextSource& FSource;
  TDisplayLines FLines;  // the text's display lines; the end-of-file line follows
};
