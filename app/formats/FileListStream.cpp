/*
 * Encodes file items as component records in the class library's binary property format: a
 * signature, a class name, an empty component name, then named properties, each with a value-type
 * byte, and two end bytes. A fixed 62-byte view state follows each record. A list is a header
 * followed by items, and several lists are framed by a count and per-list sizes. Writing appends
 * little-endian bytes to a vector. Reading goes through TFileListReader, which holds a span and a
 * position and checks every length against the bytes left before it advances.
 */
#include "app/formats/FileListStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/base/ByteOrder.h"

namespace {

// Value types of the component record.
enum : uint8_t {
  // The type byte written before each value; ReadProperty rejects any byte not in this set.
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaLString = 12,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
};

// Four bytes that open every item record; ReadItem compares them byte for byte.
constexpr char kSignature[] = "TPF0";
constexpr std::string_view kClassName = "TQdFileItem";

// Dates the class library shows: 0001-01-01 up to the end of 9999-12-31.
constexpr double kMinDateTime = -693593.0;
// IsValidDateTime tests against this bound with "<", so the whole of the last day passes.
constexpr double kMaxDateTime = 2958466.0;

void Put8(TFileListBytes& AOut, uint8_t AValue) { AOut.push_back(AValue); }

void Put16(TFileListBytes& AOut, uint16_t AValue) {
  AOut.push_back(static_cast<uint8_t>(AValue));
  AOut.push_back(static_cast<uint8_t>(AValue >> 8));
}

void Put32(TFileListBytes& AOut, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) AOut.push_back(static_cast<uint8_t>(AValue >> (8 * i)));
}

void Put64(TFileListBytes& AOut, uint64_t AValue) {
  for (int i = 0; i < 8; ++i) AOut.push_back(static_cast<uint8_t>(AValue >> (8 * i)));
}

void PutBytes(TFileListBytes& AOut, const void* AData, size_t ASize) {
  const auto* p = static_cast<const uint8_t*>(AData);
  AOut.insert(AOut.end(), p, p + ASize);
}

void PutUtf16(TFileListBytes& AOut, StringView AText) {
  for (char16_t c : AText) Put16(AOut, c);
}

// A length that must fit the stream's signed 32-bit counts.
uint32_t CheckedLength(size_t ASize) {
  if (ASize > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EWriteError(u"File list: a value is too long to write");
  return static_cast<uint32_t>(ASize);
}

void PutPropertyName(TFileListBytes& AOut, std::string_view AName) {
  Put8(AOut, static_cast<uint8_t>(AName.size()));
  PutBytes(AOut, AName.data(), AName.size());
}

void PutInteger(TFileListBytes& AOut, int64_t AValue) {
  // The smallest form that holds the value is chosen. For example, 100 becomes vaInt8 0x64, 200
  // becomes vaInt16 C8 00, and -1 becomes vaInt8 FF.
  if (AValue >= -128 && AValue <= 127) {
    Put8(AOut, vaInt8);
    Put8(AOut, static_cast<uint8_t>(AValue));
  } else if (AValue >= -32768 && AValue <= 32767) {
    Put8(AOut, vaInt16);
    Put16(AOut, static_cast<uint16_t>(AValue));
  } else if (AValue >= std::numeric_limits<int32_t>::min() &&
             AValue <= std::numeric_limits<int32_t>::max()) {
    Put8(AOut, vaInt32);
    Put32(AOut, static_cast<uint32_t>(AValue));
  } else {
    Put8(AOut, vaInt64);
    Put64(AOut, static_cast<uint64_t>(AValue));
  }
}

// The length of the text's UTF-8 form; SIZE_MAX when a surrogate has no partner (such
// text has no UTF-8 form).
size_t Utf8Length(StringView AText) {
  size_t length = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c < 0x80) {
      length += 1;
    } else if (c < 0x800) {
      length += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
               AText[i + 1] <= 0xDFFF) {
      length += 4;
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return SIZE_MAX;
    } else {
      length += 3;
    }
  }
  return length;
}

// Mostly non-Latin text as UTF-16, text with some accents as UTF-8, ASCII as 8-bit text.
// Text UTF-8 cannot hold exactly (a lone surrogate in a file name) goes as UTF-16 too.
void PutString(TFileListBytes& AOut, StringView AText) {
  const size_t utf8Length = Utf8Length(AText);
  // For example, two CJK units take 6 bytes, which is at least 4, so they go as UTF-16. "café"
  // takes 5 bytes for 4 units, so it goes as UTF-8. SIZE_MAX always passes this test, so a lone
  // surrogate goes as UTF-16.
  if (utf8Length >= 2 * AText.size()) {
    Put8(AOut, vaWString);
    Put32(AOut, CheckedLength(AText.size()));
    PutUtf16(AOut, AText);
  } else if (utf8Length != AText.size()) {
    const std::string utf8 = ToUtf8(AText);
    Put8(AOut, vaUTF8String);
    Put32(AOut, CheckedLength(utf8.size()));
    PutBytes(AOut, utf8.data(), utf8.size());
  } else {
    // Plain ASCII: one byte a unit.
    if (utf8Length <= 255) {
      Put8(AOut, vaString);
      Put8(AOut, static_cast<uint8_t>(utf8Length));
    } else {
      Put8(AOut, vaLString);
      Put32(AOut, CheckedLength(utf8Length));
    }
    // Every unit is below 0x80 here, so its low byte is the whole character.
    for (char16_t c : AText) Put8(AOut, static_cast<uint8_t>(c));
  }
}

void PutStringProperty(TFileListBytes& AOut, std::string_view AName, StringView AText) {
  // An empty text writes no property at all, and the reader then keeps the field's empty default.
  if (AText.empty()) return;
  PutPropertyName(AOut, AName);
  PutString(AOut, AText);
}

void PutIntegerProperty(TFileListBytes& AOut, std::string_view AName, int64_t AValue) {
  PutPropertyName(AOut, AName);
  PutInteger(AOut, AValue);
}

int32_t GetInt32(const uint8_t* P) { return static_cast<int32_t>(Bytes::Le32(P)); }

int64_t GetInt64(const uint8_t* P) {
  return static_cast<int64_t>(uint64_t{Bytes::Le32(P)} | uint64_t{Bytes::Le32(P + 4)} << 32);
}

// Each byte becomes the UTF-16 unit of the same value.
String Latin1ToString(std::span<const uint8_t> ABytes) {
  return String(ABytes.begin(), ABytes.end());
}

bool NameIs(std::span<const uint8_t> AName, std::string_view AText) {
  return AName.size() == AText.size() &&
         std::memcmp(AName.data(), AText.data(), AText.size()) == 0;
}

}  // namespace

[[noreturn]] void RaiseFileListError(StringView AWhat) {
  throw EReadError(u"Cannot read file list: " + String(AWhat));
}

// --------------------------------------------------------------------------------------
// View state

void InitViewInfo(TQdViewInfo& AInfo) { AInfo = TQdViewInfo(); }

// The layout is: address at 0 (8 bytes); six int32 values at 8 through 28; Viewed at 32; Angle at
// 33; the rate's bits at 37; IsInverted at 45; four int32 values at 46 through 58. That ends at 62
// bytes, which is kViewInfoSize, and ReadViewInfo reads the same offsets.
void WriteViewInfo(TFileListBytes& AOut, const TQdViewInfo& AInfo) {
  Put64(AOut, static_cast<uint64_t>(AInfo.CurrentAddress));
  Put32(AOut, static_cast<uint32_t>(AInfo.LeftCol));
  Put32(AOut, static_cast<uint32_t>(AInfo.TopRow));
  Put32(AOut, static_cast<uint32_t>(AInfo.ColumnLineCoord.X));
  Put32(AOut, static_cast<uint32_t>(AInfo.ColumnLineCoord.Y));
  Put32(AOut, static_cast<uint32_t>(AInfo.LeftColumn));
  Put32(AOut, static_cast<uint32_t>(AInfo.TopLine));
  Put8(AOut, AInfo.Viewed ? 1 : 0);
  Put32(AOut, static_cast<uint32_t>(AInfo.Angle));
  uint64_t rate;
  // The double's IEEE 754 bit pattern travels unchanged, in little-endian order.
  std::memcpy(&rate, &AInfo.ScalingRate, sizeof rate);
  Put64(AOut, rate);
  Put8(AOut, AInfo.IsInverted ? 1 : 0);
  Put32(AOut, static_cast<uint32_t>(AInfo.HorzScrollPos));
  Put32(AOut, static_cast<uint32_t>(AInfo.VertScrollPos));
  Put32(AOut, static_cast<uint32_t>(AInfo.HorzScrollRange));
  Put32(AOut, static_cast<uint32_t>(AInfo.VertScrollRange));
}

TQdViewInfo ReadViewInfo(std::span<const uint8_t, kViewInfoSize> ABytes) {
  const uint8_t* p = ABytes.data();
  TQdViewInfo info;
  info.CurrentAddress = GetInt64(p);
  info.LeftCol = GetInt32(p + 8);
  info.TopRow = GetInt32(p + 12);
  info.ColumnLineCoord.X = GetInt32(p + 16);
  info.ColumnLineCoord.Y = GetInt32(p + 20);
  info.LeftColumn = GetInt32(p + 24);
  info.TopLine = GetInt32(p + 28);
  info.Viewed = p[32] != 0;
  info.Angle = GetInt32(p + 33);
  if (info.Angle != 0 && info.Angle != 90 && info.Angle != 180 && info.Angle != 270)
    info.Angle = TQdViewInfo().Angle;
  const uint64_t rate = static_cast<uint64_t>(GetInt64(p + 37));
  std::memcpy(&info.ScalingRate, &rate, sizeof rate);
  // The "!(x > 0)" form also rejects NaN, for which every comparison is false.
  if (!std::isfinite(info.ScalingRate) || !(info.ScalingRate > 0))
    info.ScalingRate = TQdViewInfo().ScalingRate;
  info.IsInverted = p[45] != 0;
  info.HorzScrollPos = GetInt32(p + 46);
  info.VertScrollPos = GetInt32(p + 50);
  info.HorzScrollRange = GetInt32(p + 54);
  info.VertScrollRange = GetInt32(p + 58);
  return info;
}

// --------------------------------------------------------------------------------------
// Dates and the 80-bit float

bool IsValidDateTime(double AValue) {
  return std::isfinite(AValue) && AValue >= kMinDateTime && AValue < kMaxDateTime;
}

// The bias is moved from 1023 to 16383, and the 52 fraction bits are shifted up by 11 beneath the
// explicit leading bit. For example, 1.0 becomes exponent 0x3FFF with significand
// 0x8000000000000000. A zero keeps only its sign bit.
void DoubleToExtended(double AValue, uint8_t AOut[10]) {
  uint64_t bits;
  std::memcpy(&bits, &AValue, sizeof bits);
  const uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  uint64_t significand = 0;
  int biased = 0;
  if (exponent == 0x7FF) {
    // Infinity keeps only the leading bit; a NaN its payload too.
    biased = 0x7FFF;
    significand = (uint64_t{1} << 63) | (fraction << 11);
  } else if (exponent != 0) {
    biased = exponent - 1023 + 16383;
    significand = (uint64_t{1} << 63) | (fraction << 11);
  } else if (fraction != 0) {
    // A subnormal double is a normal extended: shift its leading bit to the top.
    significand = fraction << 11;
    int e = 1 - 1023;
    while (!(significand >> 63)) {
      significand <<= 1;
      --e;
    }
    biased = e + 16383;
  }
  for (int i = 0; i < 8; ++i) AOut[i] = static_cast<uint8_t>(significand >> (8 * i));
  const uint16_t top = static_cast<uint16_t>(sign | biased);
  AOut[8] = static_cast<uint8_t>(top);
  AOut[9] = static_cast<uint8_t>(top >> 8);
}

double ExtendedToDouble(const uint8_t AIn[10]) {
  uint64_t significand = 0;
  for (int i = 0; i < 8; ++i) significand |= uint64_t{AIn[i]} << (8 * i);
  const uint16_t top = static_cast<uint16_t>(AIn[8] | AIn[9] << 8);
  const bool negative = (top & 0x8000) != 0;
  const int biased = top & 0x7FFF;
  double value;
  if (biased == 0x7FFF) {
    // The shift drops the explicit leading bit; if nothing remains, the value is infinity,
    // otherwise NaN.
    value = (significand << 1) == 0 ? std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::quiet_NaN();
  } else {
    // significand * 2^(exponent - 63); an exponent of 0 counts as 1 (denormals).
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    // For example, 1.0 is 2^63 × 2^(16383 - 16383 - 63). The conversion to double rounds a 64-bit
    // significand to 53 bits.
    value = std::ldexp(static_cast<double>(significand), exponent);
  }
  // The sign is applied last, so a negative zero comes back as negative zero.
  return negative ? -value : value;
}

// --------------------------------------------------------------------------------------
// Item records

void WriteFileItem(TFileListBytes& AOut, const TQdFileItemData& AItem) {
  // The property order here need not match the reader's order, because ReadProperty dispatches by
  // name.
  PutBytes(AOut, kSignature, 4);
  Put8(AOut, static_cast<uint8_t>(kClassName.size()));
  PutBytes(AOut, kClassName.data(), kClassName.size());
  Put8(AOut, 0);  // no component name

  PutStringProperty(AOut, "FileName", AItem.FileName);
  PutStringProperty(AOut, "DisplayName", AItem.DisplayName);
  // This is always written. The value lies in the type byte alone, which has no payload, and the
  // reader accepts only vaFalse or vaTrue here.
  PutPropertyName(AOut, "IsTruncated");
  Put8(AOut, AItem.IsTruncated ? vaTrue : vaFalse);
  PutStringProperty(AOut, "Ext", AItem.Ext);
  // A zero size or zero time stamp is left out, and the reader keeps its default of 0 for it.
  if (AItem.FileSize != 0) PutIntegerProperty(AOut, "FileSize", AItem.FileSize);
  if (AItem.TimeStamp != 0) {
    PutPropertyName(AOut, "TimeStamp");
    Put8(AOut, vaExtended);
    uint8_t extended[10];
    DoubleToExtended(AItem.TimeStamp, extended);
    PutBytes(AOut, extended, sizeof extended);
  }
  // The attributes travel as the class library's signed 32-bit integer.
  PutIntegerProperty(AOut, "Attribute", static_cast<int32_t>(AItem.Attribute));
  PutIntegerProperty(AOut, "FileType", AItem.FileType);
  // The binary value holds a 4-byte inner count and then the BMP. For example, a 1000-byte BMP
  // writes an outer size of 1004 and an inner count of 1000, which ReadProperty checks.
  if (!AItem.ThumbnailBmp.empty()) {
    PutPropertyName(AOut, "ThumbnailBmp.Data");
    Put8(AOut, vaBinary);
    const uint32_t size = CheckedLength(AItem.ThumbnailBmp.size());
    Put32(AOut, CheckedLength(size_t{size} + 4));
    Put32(AOut, size);
    PutBytes(AOut, AItem.ThumbnailBmp.data(), size);
  }
  if (!AItem.IcoData.empty()) {
    PutPropertyName(AOut, "Ico.Data");
    Put8(AOut, vaBinary);
    Put32(AOut, CheckedLength(AItem.IcoData.size()));
    PutBytes(AOut, AItem.IcoData.data(), AItem.IcoData.size());
  }
  PutIntegerProperty(AOut, "IconIndex", AItem.IconIndex);
  // ReadItem's property loop stops at this zero name length.
  Put8(AOut, 0);  // end of properties
  // ReadItem requires this byte to be zero.
  Put8(AOut, 0);  // end of child components

  // The view state follows the record with no type byte or length.
  WriteViewInfo(AOut, AItem.ViewInfo);
}

std::span<const uint8_t> TFileListReader::ReadBytes(size_t ACount, const char16_t* AWhat) {
  // The check comes before the subspan, so FPos never passes the end, and a failure names the
  // field being read.
  if (ACount > Remaining()) RaiseFileListError(String(AWhat) + u" is cut short");
  const std::span<const uint8_t> result = FBytes.subspan(FPos, ACount);
  FPos += ACount;
  return result;
}

uint8_t TFileListReader::ReadByte(const char16_t* AWhat) { return ReadBytes(1, AWhat)[0]; }

int16_t TFileListReader::ReadInt16(const char16_t* AWhat) {
  return static_cast<int16_t>(Bytes::Le16(ReadBytes(2, AWhat).data()));
}

int32_t TFileListReader::ReadInt32(const char16_t* AWhat) {
  return GetInt32(ReadBytes(4, AWhat).data());
}

int64_t TFileListReader::ReadInt64(const char16_t* AWhat) {
  return GetInt64(ReadBytes(8, AWhat).data());
}

// Dividing what is left by the unit size avoids overflowing count × unit. For example, with 10
// bytes left and a unit of 2, counts up to 5 pass.
size_t TFileListReader::ReadCount(size_t AUnitSize, const char16_t* AWhat) {
  const int32_t count = ReadInt32(AWhat);
  if (count < 0) RaiseFileListError(String(AWhat) + u" is negative");
  if (static_cast<size_t>(count) > Remaining() / AUnitSize)
    RaiseFileListError(String(AWhat) + u" exceeds the bytes left");
  return static_cast<size_t>(count);
}

String TFileListReader::ReadStringValue(uint8_t AType, std::span<const uint8_t> AName) {
  switch (AType) {
    case vaString: {
      const size_t length = ReadByte(u"string length");
      return Latin1ToString(ReadBytes(length, u"string"));
    }
    case vaLString:
      return Latin1ToString(ReadBytes(ReadCount(1, u"string length"), u"string"));
    case vaUTF8String: {
      const std::span<const uint8_t> bytes = ReadBytes(ReadCount(1, u"string length"), u"string");
      return FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case vaWString: {
      // The count has already been checked at two bytes a unit, so 2 × count cannot exceed what is
      // left.
      const size_t count = ReadCount(2, u"string length");
      const std::span<const uint8_t> bytes = ReadBytes(2 * count, u"string");
      String text(count, u'\0');
      for (size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(Bytes::Le16(&bytes[2 * i]));
      return text;
    }
    default:
      RaiseFileListError(u"property " + Latin1ToString(AName) + u" needs a text value");
  }
}

int64_t TFileListReader::ReadIntegerValue(uint8_t AType, std::span<const uint8_t> AName) {
  switch (AType) {
    case vaInt8:
      // The int8_t cast sign-extends, so FF reads as -1, which mirrors PutInteger.
      return static_cast<int8_t>(ReadByte(u"integer"));
    case vaInt16:
      return ReadInt16(u"integer");
    case vaInt32:
      return ReadInt32(u"integer");
    case vaInt64:
      return ReadInt64(u"integer");
    default:
      RaiseFileListError(u"property " + Latin1ToString(AName) + u" needs an integer value");
  }
}

std::span<const uint8_t> TFileListReader::ReadBinaryValue(uint8_t AType, std::span<const uint8_t> AName) {
  if (AType != vaBinary) RaiseFileListError(u"property " + Latin1ToString(AName) + u" needs binary data");
  return ReadBytes(ReadCount(1, u"binary data size"), u"binary data");
}

// The type byte is checked against the known set before the name is matched. Each branch then
// requires a type that fits the field, and an unknown name raises. A name that appears twice keeps
// its last value.
void TFileListReader::ReadProperty(TQdFileItemData& AItem, TFileItemPictureBytes& APictures,
                                   std::span<const uint8_t> AName) {
  // The name becomes text only for an error: a list of thousands reads with no
  // temporary per property.
  const uint8_t type = ReadByte(u"value type");
  switch (type) {
    case vaInt8: case vaInt16: case vaInt32: case vaExtended: case vaString: case vaFalse:
    case vaTrue: case vaBinary: case vaLString: case vaWString: case vaInt64: case vaUTF8String:
      break;
    default:
      RaiseFileListError(u"unknown value type " + IntToStr(type) + u" of property " + Latin1ToString(AName));
  }

  if (NameIs(AName, "FileName")) {
    AItem.FileName = ReadStringValue(type, AName);
  } else if (NameIs(AName, "DisplayName")) {
    AItem.DisplayName = ReadStringValue(type, AName);
  } else if (NameIs(AName, "Ext")) {
    AItem.Ext = ReadStringValue(type, AName);
  } else if (NameIs(AName, "IsTruncated")) {
    if (type != vaFalse && type != vaTrue)
      RaiseFileListError(u"property " + Latin1ToString(AName) + u" needs a Boolean value");
    AItem.IsTruncated = type == vaTrue;
  } else if (NameIs(AName, "FileSize")) {
    AItem.FileSize = ReadIntegerValue(type, AName);
  } else if (NameIs(AName, "TimeStamp")) {
    double value;
    if (type == vaExtended) {
      value = ExtendedToDouble(ReadBytes(10, u"time stamp").data());
    } else {
      value = static_cast<double>(ReadIntegerValue(type, AName));
    }
    AItem.TimeStamp = IsValidDateTime(value) ? value : 0;
  } else if (NameIs(AName, "Attribute")) {
    // This restores the bits that were written as a signed int32. For example, 0x80000000 travels
    // as -2147483648 and comes back as 0x80000000.
    AItem.Attribute = static_cast<uint32_t>(ReadIntegerValue(type, AName));
  } else if (NameIs(AName, "FileType")) {
    AItem.FileType = static_cast<int32_t>(ReadIntegerValue(type, AName));
  } else if (NameIs(AName, "IconIndex")) {
    AItem.IconIndex = static_cast<int32_t>(ReadIntegerValue(type, AName));
  } else if (NameIs(AName, "ThumbnailBmp.Data")) {
    const std::span<const uint8_t> data = ReadBinaryValue(type, AName);
    // The bitmap's own data: its byte count, then the BMP file.
    if (data.size() < 4 || Bytes::Le32(data.data()) != data.size() - 4)
      RaiseFileListError(u"the thumbnail's byte count does not match its data");
    // This is a view into the reader's bytes, not a copy.
    APictures.ThumbnailBmp = data.subspan(4);
  } else if (NameIs(AName, "Ico.Data")) {
    APictures.IcoData = ReadBinaryValue(type, AName);
  } else {
    RaiseFileListError(u"unknown property " + Latin1ToString(AName));
  }
}

TQdFileItemData TFileListReader::ReadItem(TFileItemPictureBytes& APictures) {
  // The spans are cleared so that an item without pictures does not keep the previous item's
  // views.
  APictures = {};
  const std::span<const uint8_t> signature = ReadBytes(4, u"item signature");
  if (std::memcmp(signature.data(), kSignature, 4) != 0)
    RaiseFileListError(u"an item does not start with its signature");
  // The class name is skipped and not compared with kClassName.
  ReadBytes(ReadByte(u"class name length"), u"class name");
  ReadBytes(ReadByte(u"component name length"), u"component name");

  TQdFileItemData item;
  for (;;) {
    const uint8_t nameLength = ReadByte(u"property name length");
    if (nameLength == 0) break;
    ReadProperty(item, APictures, ReadBytes(nameLength, u"property name"));
  }
  if (ReadByte(u"end of item") != 0) RaiseFileListError(u"an item has child components");

  // ReadBytes has already guaranteed exactly kViewInfoSize bytes, so the fixed-extent first<>
  // applies.
  item.ViewInfo = ReadViewInfo(ReadBytes(kViewInfoSize, u"view state").first<kViewInfoSize>());
  return item;
}

TQdFileItemData TFileListReader::ReadItem() {
  TFileItemPictureBytes pictures;
  TQdFileItemData item = ReadItem(pictures);
  // Here the pictures are copied out of the bytes, so the item no longer depends on the span.
  item.ThumbnailBmp.assign(pictures.ThumbnailBmp.begin(), pictures.ThumbnailBmp.end());
  item.IcoData.assign(pictures.IcoData.begin(), pictures.IcoData.end());
  return item;
}

// --------------------------------------------------------------------------------------
// One list

void WriteFileListHeader(TFileListBytes& AOut, const TQdFileListHeader& AHeader) {
  // The three 4-byte fields and the length make the 16 bytes of kFileListHeaderSize, and the
  // folder's UTF-16 units follow.
  Put32(AOut, static_cast<uint32_t>(AHeader.ListId));
  Put32(AOut, static_cast<uint32_t>(AHeader.ItemIndex));
  Put32(AOut, AHeader.ImageList);
  Put32(AOut, CheckedLength(AHeader.SrcDir.size()));
  PutUtf16(AOut, AHeader.SrcDir);
}

TQdFileListHeader ReadFileListHeader(TFileListReader& AReader) {
  TQdFileListHeader header;
  header.ListId = AReader.ReadInt32(u"list id");
  header.ItemIndex = AReader.ReadInt32(u"item index");
  header.ImageList = static_cast<uint32_t>(AReader.ReadInt32(u"image list"));
  // The folder length counts UTF-16 units, checked at two bytes each.
  const size_t length = AReader.ReadCount(2, u"folder length");
  const std::span<const uint8_t> bytes = AReader.ReadBytes(2 * length, u"folder");
  header.SrcDir.resize(length);
  for (size_t i = 0; i < length; ++i)
    header.SrcDir[i] = static_cast<char16_t>(Bytes::Le16(&bytes[2 * i]));
  return header;
}

// --------------------------------------------------------------------------------------
// Several lists

TFileListBytes BuildFileListManagerStream(std::span<const TFileListBytes> ALists) {
  // The total is exact: a 4-byte list count, plus a 4-byte size and the bytes for each list.
  size_t total = 4;
  for (const TFileListBytes& list : ALists) total += 4 + list.size();
  TFileListBytes out;
  out.reserve(total);  // hundreds of megabytes with thumbnails: copied once
  Put32(out, CheckedLength(ALists.size()));
  for (const TFileListBytes& list : ALists) {
    Put32(out, CheckedLength(list.size()));
    PutBytes(out, list.data(), list.size());
  }
  return out;
}

void ForEachFramedList(std::span<const uint8_t> APayload,
                       const std::function<void(std::span<const uint8_t>)>& AOnList) {
  TFileListReader reader(APayload);
  // The unit of 4 reflects that each list needs at least its 4-byte size, so an oversized list
  // count fails before any list is handed on.
  const size_t count = reader.ReadCount(4, u"list count");
  for (size_t i = 0; i < count; ++i) {
    const size_t size = reader.ReadCount(1, u"list size");
    AOnList(reader.ReadBytes(size, u"list"));
  }
  // Trailing bytes are reported only after every counted list has been handed to AOnList.
  if (!reader.AtEnd()) RaiseFileListError(u"bytes follow the last list");
}

TFileListBytes ReadRestOfStream(TStream& AStream) {
  int64_t position = AStream.Position();
  const int64_t size = AStream.Size();
  // For example, with a size of 100, position 40 gives 60 bytes, and position 100 rewinds and
  // gives all 100.
  if (position >= size) position = 0;
  const int64_t count = size - position;
  // ReadBuffer takes a 32-bit count, so a larger remainder raises instead.
  if (count > std::numeric_limits<int32_t>::max())
    RaiseFileListError(u"the stream is too large");
  TFileListBytes bytes(static_cast<size_t>(count));
  AStream.SetPosition(position);
  if (count > 0) AStream.ReadBuffer(bytes.data(), static_cast<int32_t>(count));
  return bytes;
}
