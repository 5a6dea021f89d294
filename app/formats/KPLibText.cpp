/*
 * Provides text-only helpers for paths, menu captions, drag-and-drop data and content detection.
 * Path functions treat '\', '/' and ':' as separators and never touch the file system.
 * BuildDropFilesBlock lays out a DROPFILES block in little-endian bytes. DetectFileType maps a
 * stream to the numeric content kinds whose ranges the header defines.
 */
#include "app/formats/KPLibText.h"

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "platform/pictures/ImageHeaders.h"

namespace {

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/' || c == u':'; }

void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool IsDriveRoot(StringView path) {
  const size_t colon = path.find(u':');
  return colon != StringView::npos && colon + 1 == path.size();
}

void DeleteAccelSuffix(String& text) {
  const size_t at = text.find(u"(&");
  if (at != String::npos) text.erase(at, 4);
}

String ExtractFileExt(StringView path) {
  for (size_t i = path.size(); i > 0; --i) {
    const char16_t c = path[i - 1];
    // The backward scan stops at a separator, so "a.b\file" has no extension.
    if (c == u'.') return String(path.substr(i - 1));
    if (IsPathSeparator(c)) break;
  }
  return {};
}

String ExtractFileDir(StringView path) {
  size_t end = path.size();
  while (end > 0 && !IsPathSeparator(path[end - 1])) --end;
  // Drop the separator unless it ends a root such as "C:\" or "\".
  if (end > 1 && path[end - 1] != u':' && !IsPathSeparator(path[end - 2])) --end;
  // "C:\a\b.txt" cuts to "C:\a", while "C:\b.txt" keeps "C:\", because the ':' before the
  // backslash ends a root.
  return String(path.substr(0, end));
}

std::vector<uint8_t> BuildDropFilesBlock(StringView fileName) {
  constexpr size_t kHeaderSize = 20;
  // Zero-filled, so the header fields at 4..15 stay 0 and the name ends in two zero units: its own
  // terminator and the list's.
  std::vector<uint8_t> block(kHeaderSize + (fileName.size() + 2) * 2, 0);
  PutLe32(block, 0, kHeaderSize);   // pFiles
  PutLe32(block, 16, 0xFFFFFFFFu);  // fWide
  size_t at = kHeaderSize;
  for (char16_t c : fileName) {
    block[at++] = static_cast<uint8_t>(c);
    block[at++] = static_cast<uint8_t>(c >> 8);
  }
  return block;
}

int DetectFileType(TStream& stream) {
  if (stream.Size() == 0) return 0;
  if (IsTextStream(stream)) {
    const int code = DetectCharacterSet(stream);
    // A text stream that matches no character set is reported as Shift-JIS.
    return code < 0 ? CharacterSetCode(qcsSJIS) : code;
  }
  // Rewinds so that image detection starts from the first byte after the text tests.
  stream.SetPosition(0);
  const ImageFormatCode format = DetectImageFormat(stream);
  return format == ifUnknown ? 0 : format;
}
