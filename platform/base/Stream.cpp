/*
 * Implements the base stream helpers on top of the virtual Read, Write and Seek, and a stream held
 * in a growable byte vector. The helpers turn a short transfer into an exception, while the memory
 * stream's Read and Write report short counts by their return value.
 */
#include "platform/base/Stream.h"

#include <algorithm>
#include <cstring>

int64_t TStream::GetSize() {
  // Size is found by seeking to the end, so the current position is saved first and restored
  // afterwards.
  int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
  // A zero count never calls Read, so it cannot raise even at the end of a stream.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(kSReadError);
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(kSWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    // A count of 0 means the whole source: it is rewound and its full size copied.
    source.SetPosition(0);
    count = source.Size();
  }
  // One buffer of at most 61440 bytes, no larger than count, carries the copy; 100000 bytes move
  // as 61440 then 38560.
  const int32_t kChunk = 61440;
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, kChunk)));
  int64_t left = count;
  while (left > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(left, kChunk));
    // A source shorter than count raises EReadError partway, after earlier chunks are already
    // written.
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return count;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  // A position below 0, or at or past the end, reads nothing.
  if (count <= 0 || FPosition < 0 || FPosition >= GetSize()) return 0;
  int64_t n = std::min<int64_t>(count, GetSize() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || FPosition < 0) return 0;
  int64_t end = FPosition + count;
  // Writing past the end grows the buffer; a gap left by seeking beyond the end is filled with
  // zero bytes.
  if (end > GetSize()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    // Seek does not clamp, so the position may go negative or past the end; Read and Write handle
    // those cases.
    case TSeekOrigin::soBeginning: FPosition = offset; break;
    case TSeekOrigin::soCurrent: FPosition += offset; break;
    case TSeekOrigin::soEnd: FPosition = GetSize() + offset; break;
  }
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) newSize = 0;
  FData.resize(static_cast<size_t>(newSize));
  // Shrinking pulls a position beyond the new end back to it.
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromBytes(const void* data, size_t size) {
  FData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  FPosition = 0;
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
  std::vector<uint8_t> bytes;
  bytes.swap(FData);
  FPosition = 0;
  return bytes;
}
