#pragma once
// Shared by the text and hex views: coordinates, line and row data, character sets,
// character widths, the hex view's character-column converters and the detection of
// text and its character set.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "QdUnits/views/EastAsianWidthTable.h"
#include "platform/base/Encoding.h"
#include "platform/base/ObjectList.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"

using TByteSpan = std::span<const uint8_t>;

// ---------------------------------------------------------------------------
// Coordinates

// Text view: X the 1-based character (or 0-based column), Y the display line.
// Hex view: X the byte column 1..16, Y the row (1 for the first 16 bytes).
// (-1, -1) means none.
struct TQdCoord {
  int32_t X = 0;
  int32_t Y = 0;
};

TQdCoord MakeCoord(int32_t X, int32_t Y);
bool SameCoord(const TQdCoord& A, const TQdCoord& B);

// Min when Max <= Min, else Value limited to Min..Max.
int ClampInt(int Value, int Min, int Max);

// 1-based start of the last ASubStr in AStr that ends at or before AOffset; 0 if none.
int ReversePosEx(StringView ASubStr, StringView AStr, int AOffset);

// ---------------------------------------------------------------------------
// Line and row data

// The display widths of the characters of one source line.
class TQdCharInfoItem {
 public:
  explicit TQdCharInfoItem(int ALength);
  TBytes CharWidthArray;
};

class TQdCharInfoList : public TObjectList<TQdCharInfoItem> {
 public:
  int GetTotalCharWidth(int Index) const;
};

// One display line of the text view.
class TQdTextDataItem {
 public:
  const String& LineStr() const { return FLineStr; }
  void SetLineStr(String AValue) { FLineStr = std::move(AValue); }
  bool NeedLineBreakChar() const { return FNeedLineBreakChar; }
  void SetNeedLineBreakChar(bool AValue) { FNeedLineBreakChar = AValue; }

  // Copies ASrcArray[AStartIndex..AEndIndex] into a width array as long as LineStr.
  void SetCharWidthData(const TBytes& ASrcArray, int AStartIndex, int AEndIndex);
  // One pixel advance per width entry: the width times AWidth.
  void SetDxData(int AWidth);
  void SetEmptyData();
  void SetEOFData();

  // Where the line starts in the source: 1-based character, 0-based source line.
  TQdCoord SrcCoord;
  TBytes CharWidthArray;
  std::vector<int32_t> DxArray;

 private:
  String FLineStr;
  bool FNeedLineBreakChar = false;
};

class TQdTextDataList : public TObjectList<TQdTextDataItem> {
 public:
  void SetEmptyItem();
  int GetTotalCharWidth(int y) const;
  // The 0-based column where character x (0-based, clamped) of line y starts.
  int GetColumnIndexOfChar(int x, int y) const;
  // The 1-based character of line y that covers AColumn, or -1; IsLeadPos tells
  // whether AColumn is that character's first column.
  int GetCharIndexOfColumn(int AColumn, int y, bool& IsLeadPos) const;
};

// One cached row of the hex view.
class TQdBinaryDataItem {
 public:
  static constexpr int kCellCount = 16;

  const String& HexStr() const { return FHexStr; }
  void SetHexStr(String AValue) { FHexStr = std::move(AValue); }
  const String& TranslatedStr() const { return FTranslatedStr; }
  void SetTranslatedStr(String AValue) { FTranslatedStr = std::move(AValue); }
  // Index 0..15; raises EListError outside.
  const String& HexStrArray(int Index) const;
  void SetHexStrArray(int Index, String AValue);

  void SetEmptyData();

 private:
  String FHexStr;
  std::array<String, kCellCount> FHexStrArray;
  String FTranslatedStr;
};

class TQdBinaryDataList : public TObjectList<TQdBinaryDataItem> {};

class TQdCoordItem {
 public:
  TQdCoordItem() = default;
  explicit TQdCoordItem(TQdCoord ACoord) : Coord(ACoord) {}
  TQdCoord Coord;
};

class TQdCoordList : public TObjectList<TQdCoordItem> {
 public:
  int IndexOfCoord(const TQdCoord& ACoord) const;
  // Ascending by Y, then by X.
  void Sort();
};

// ---------------------------------------------------------------------------
// Character sets

enum TQdCharacterSet : int {
  qcsASCII,
  qcsSJIS,
  qcsEUCJP,
  qcsISO2022JP,
  qcsUTF8,
  qcsUTF16LE,
  qcsUTF16BE,
};

// The code of a character set in the content kind: 10 + ordinal.
int CharacterSetCode(TQdCharacterSet ACharacterSet);

// True when the encoding is not one of the shared instances, so its user frees it.
bool IsOwnedEncoding(const TEncoding* AEncoding);

// Frees an encoding only when it is owned; the shared instances stay.
struct TEncodingRelease {
  void operator()(TEncoding* AEncoding) const;
};
using TEncodingRef = std::unique_ptr<TEncoding, TEncodingRelease>;

// Shared instances for ASCII and the Unicode forms (and for a value outside the
// enumeration), a new object for the code-page sets.
TEncodingRef CharacterSetToEncoding(TQdCharacterSet ACharacterSet);

// ---------------------------------------------------------------------------
// Character widths

TEastAsianWidth GetEastAsianWidth(char16_t AChar);
// Wide and fullwidth are wide; ambiguous as AAmbiguousIsWide says.
bool IsWideChar(char16_t AChar, bool AAmbiguousIsWide);
bool IsWideCodePoint(uint32_t ACodePoint, bool AAmbiguousIsWide);

bool IsHighSurrogateChar(char16_t AChar);
bool IsLowSurrogateChar(char16_t AChar);
uint32_t SurrogatesToCodePoint(char16_t AHigh, char16_t ALow);

// "." for the characters the hex view's character column does not show as they are.
char16_t ToDisplayableChar(char16_t AChar);

// ---------------------------------------------------------------------------
// Character-column converters: one hex-view row (1 to 16 bytes) to its text.
// An empty result means the row shows one "." per byte.

String BytesToAsciiDisplayStr(TByteSpan ABytes);
String BytesToSjisDisplayStr(TByteSpan ABytes);
String BytesToEucJpDisplayStr(TByteSpan ABytes);
String BytesToJisDisplayStr(TByteSpan ABytes);
String BytesToUtf8DisplayStr(TByteSpan ABytes);
String BytesToUtf16DisplayStr(TByteSpan ABytes, bool AIsLittleEndian);

// ---------------------------------------------------------------------------
// Detection over the first mebibyte of a stream (read from position 0 with one Read)

inline constexpr int32_t kDetectionSampleSize = 1048576;

bool IsTextStream(TStream& AStream);
// The CharacterSetCode of the first test that fits, or -1.
int DetectCharacterSet(TStream& AStream);

// The same over a sample already read; AStreamSize places the end-of-file mark.
bool IsTextSample(TByteSpan ASample, int64_t AStreamSize);
int DetectCharacterSetOfSample(TByteSpan ASample);

bool HasUtf16BeBom(TByteSpan ASample);
bool HasUtf16LeBom(TByteSpan ASample);
bool HasUtf8Bom(TByteSpan ASample);
bool LooksLikeUtf8(TByteSpan ASample);
bool LooksLikeIso2022Jp(TByteSpan ASample);
bool LooksLikeEucJp(TByteSpan ASample);
bool LooksLikeShiftJis(TByteSpan ASample);
bool LooksLikeAscii(TByteSpan ASample);
