#pragma once
// The bytes one program window hands to another: file lists with their items and the
// view state last seen per file. Portable: works on byte spans, knows nothing of windows.
// Every count comes from the other side and is checked against the bytes left before
// anything is read or allocated; a fault raises EReadError naming it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"

using TFileListBytes = std::vector<uint8_t>;

// The view state of one file; kept in 62 bytes in the stream (see WriteViewInfo).
struct TQdViewInfo {
  int64_t CurrentAddress = 0;  // hex view: caret address
  int32_t LeftCol = 1;         // hex view
  int32_t TopRow = 1;          // hex view
  TQdCoord ColumnLineCoord;    // text view: caret (column, display line), 0-based
  int32_t LeftColumn = 0;      // text view
  int32_t TopLine = 0;         // text view
  bool Viewed = false;         // the image fields below hold a state
  int32_t Angle = 0;           // 0, 90, 180 or 270
  double ScalingRate = 1.0;    // 1.0 = 100 percent
  bool IsInverted = false;
  int32_t HorzScrollPos = 0;
  int32_t VertScrollPos = 0;
  int32_t HorzScrollRange = 0;
  int32_t VertScrollRange = 0;
};

inline constexpr size_t kViewInfoSize = 62;

void InitViewInfo(TQdViewInfo& AInfo);
void WriteViewInfo(TFileListBytes& AOut, const TQdViewInfo& AInfo);
// From exactly kViewInfoSize bytes. An angle other than 0/90/180/270 and a zoom rate that
// is not a finite number above 0 get their initial values.
TQdViewInfo ReadViewInfo(std::span<const uint8_t, kViewInfoSize> ABytes);

// The plain fields of one file item, as they travel.
struct TQdFileItemData {
  String FileName;
  String DisplayName;
  bool IsTruncated = false;
  String Ext;
  int64_t FileSize = 0;
  TDateTime TimeStamp = 0;
  uint32_t Attribute = 0;
  int32_t FileType = -1;
  TFileListBytes ThumbnailBmp;  // a BMP file; empty: no thumbnail
  TFileListBytes IcoData;       // an .ico file; empty: no icon
  int32_t IconIndex = -1;
  TQdViewInfo ViewInfo;
};

// True for a finite date-time the class library can show (years 1 to 9999).
bool IsValidDateTime(double AValue);

// 80-bit extended-precision float (little-endian, explicit leading bit). Every finite
// double goes through both ways unchanged; other values round to the nearest double.
void DoubleToExtended(double AValue, uint8_t AOut[10]);
double ExtendedToDouble(const uint8_t AIn[10]);

// --------------------------------------------------------------------------------------
// Item records

// Where an item's pictures lie in the bytes being read (empty: none).
struct TFileItemPictureBytes {
  std::span<const uint8_t> ThumbnailBmp;  // the BMP file, without the bitmap's byte count
  std::span<const uint8_t> IcoData;       // the .ico file
};

// Appends the item's component record followed by its 62-byte view state.
void WriteFileItem(TFileListBytes& AOut, const TQdFileItemData& AItem);
// At most this many bytes of such a record are neither text nor picture bytes; each
// text takes at most two bytes a UTF-16 unit.
inline constexpr size_t kFileItemFixedBytes = 258;

// Reads from a byte span, never past its end.
class TFileListReader {
 public:
  explicit TFileListReader(std::span<const uint8_t> ABytes) : FBytes(ABytes) {}

  size_t Remaining() const { return FBytes.size() - FPos; }
  bool AtEnd() const { return FPos == FBytes.size(); }
  size_t Position() const { return FPos; }

  // One component record and its view state. A time stamp that is no valid date reads
  // as 0.
  TQdFileItemData ReadItem();
  // The same with the pictures left in the bytes read, for a reader that takes them
  // straight into memory of its own: a list of thousands of thumbnails then makes no
  // copy of each on the way, whose freeing would leave a hole between blocks that stay.
  // The views live as long as the bytes.
  TQdFileItemData ReadItem(TFileItemPictureBytes& APictures);

  uint8_t ReadByte(const char16_t* AWhat);
  int16_t ReadInt16(const char16_t* AWhat);
  int32_t ReadInt32(const char16_t* AWhat);
  int64_t ReadInt64(const char16_t* AWhat);
  // ACount bytes, checked against what is left first.
  std::span<const uint8_t> ReadBytes(size_t ACount, const char16_t* AWhat);
  // A 4-byte count that must be 0 or more and at most Remaining() / AUnitSize.
  size_t ReadCount(size_t AUnitSize, const char16_t* AWhat);

 private:
  void ReadProperty(TQdFileItemData& AItem, TFileItemPictureBytes& APictures, std::span<const uint8_t> AName);
  String ReadStringValue(uint8_t AType, std::span<const uint8_t> AName);
  int64_t ReadIntegerValue(uint8_t AType, std::span<const uint8_t> AName);
  std::span<const uint8_t> ReadBinaryValue(uint8_t AType, std::span<const uint8_t> AName);

  std::span<const uint8_t> FBytes;
  size_t FPos = 0;
};

// Raises EReadError with "Cannot read file list: <AWhat>".
[[noreturn]] void RaiseFileListError(StringView AWhat);

// --------------------------------------------------------------------------------------
// One list: header (list id, item index, image list, folder), then items to the end.

struct TQdFileListHeader {
  int32_t ListId = -1;
  int32_t ItemIndex = -1;
  uint32_t ImageList = 0;  // the low 32 bits of the sender's image-list handle
  String SrcDir;
};

inline constexpr size_t kFileListHeaderSize = 16;  // before the folder's characters

void WriteFileListHeader(TFileListBytes& AOut, const TQdFileListHeader& AHeader);
TQdFileListHeader ReadFileListHeader(TFileListReader& AReader);

// --------------------------------------------------------------------------------------
// Several lists: a count, then per list its byte count and its bytes.

TFileListBytes BuildFileListManagerStream(std::span<const TFileListBytes> ALists);
// Hands each list's bytes (a view into APayload) to AOnList in order, checking each
// count and size against the bytes left when it is reached; a fault, or bytes after the
// last list, raise EReadError after the lists before it were handed on.
void ForEachFramedList(std::span<const uint8_t> APayload,
                       const std::function<void(std::span<const uint8_t>)>& AOnList);

// The bytes from the stream's position to its end; a stream at its end gives all of it
// from its start.
TFileListBytes ReadRestOfStream(TStream& AStream);
