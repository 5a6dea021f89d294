/*
 * Reads a file's version resource in two steps, its size and then its bytes, and hands the buffer
 * to the portable block reader.
 */
#include "app/dialogs/QdVersionInfo.h"

#include <windows.h>

#include "platform/base/Exception.h"
#include "platform/base/Win32Str.h"

namespace {

std::vector<uint8_t> ReadVersionBuffer(const String& FileName) {
  const uint32_t size = GetVersionInfoSize(FileName);
  // Without a resource no load is tried; the block reader gets an empty buffer.
  if (size == 0) return {};
  return LoadVersionInfo(FileName, size);
}

}  // namespace

uint32_t GetVersionInfoSize(const String& FileName) {
  // The system only sets handle to zero; the size alone is used.
  DWORD handle = 0;
  return GetFileVersionInfoSizeW(W(FileName), &handle);
}

std::vector<uint8_t> LoadVersionInfo(const String& FileName, uint32_t Size) {
  std::vector<uint8_t> buffer(Size);
  if (!GetFileVersionInfoW(W(FileName), 0, Size, buffer.data())) throw Exception(u"Cannot Load Version Information");
  return buffer;
}

TQdVersionInfo::TQdVersionInfo(const String& FileName) : TQdVersionBlock(ReadVersionBuffer(FileName)) {}
