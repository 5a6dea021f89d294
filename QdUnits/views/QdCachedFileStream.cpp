#include "QdUnits/views/QdCachedFileStream.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"

namespace {

constexpr char16_t kSCannotOpenFile[] = u"Cannot open file: %s";
constexpr char16_t kSSetFilePointerExFailed[] = u"SetFilePointerEx failed: %s";
constexpr char16_t kSGetFileSizeExFailed[] = u"GetFileSizeEx failed: %s";
constexpr char16_t kSSetEndOfFileFailed[] = u"SetEndOfFile failed: %s";

constexpr char16_t kExtendedPrefix[] = u"\\\\?\\";
constexpr char16_t kExtendedUncPrefix[] = u"\\\\?\\UNC\\";

// Characters a path may hold, wildcards included.
bool IsValidPathChar(char16_t c) {
  return c >= u' ' && c != u'"' && c != u'<' && c != u'>' && c != u'|';
}

bool IsUncPath(StringView path) {
  return path.size() >= 3 && path[0] == u'\\' && path[1] == u'\\' &&
         std::all_of(path.begin(), path.end(), IsValidPathChar);
}

// Wraps like the two's-complement sum instead of overflowing: Seek tests no bounds.
int64_t AddWrapping(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

TQdFileOpenFlags TranslateFileMode(uint16_t AMode) {
  if ((AMode & fmCreate) == fmCreate) return {GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS};

  uint32_t access = GENERIC_READ;  // also for the undefined access bits 3: the least it can be
  switch (AMode & 0x03) {
    case fmOpenWrite: access = GENERIC_WRITE; break;
    case fmOpenReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
  }
  uint32_t share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  switch (AMode & 0xF0) {
    case fmShareCompat:
    case fmShareExclusive: share = 0; break;
    case fmShareDenyWrite: share = FILE_SHARE_READ; break;
    case fmShareDenyRead: share = FILE_SHARE_WRITE; break;
  }
  return {access, share, OPEN_EXISTING};
}

String FullPathName(const String& APath) {
  DWORD needed = GetFullPathNameW(W(APath), 0, nullptr, nullptr);
  if (needed == 0) return APath;
  String full(needed, u'\0');
  DWORD n = GetFullPathNameW(W(APath), needed, W(full), nullptr);
  if (n == 0 || n >= needed) return APath;
  full.resize(n);
  return full;
}

String MakeLongPathName(const String& APath) {
  // Already in the extended form: nothing to add.
  if (APath.starts_with(kExtendedPrefix)) return APath;
  if (IsUncPath(APath)) return kExtendedUncPrefix + APath.substr(2);
  bool hasFolder = APath.find_first_of(u"\\:") != String::npos;
  return kExtendedPrefix + (hasFolder ? APath : FullPathName(APath));
}

void TQdCachedFileStream::THandleCloser::operator()(void* handle) const noexcept { CloseHandle(handle); }

TQdCachedFileStream::TQdCachedFileStream(const String& AFileName, uint16_t AMode, int32_t ACacheSize)
    : FFileName(AFileName) {
  TQdFileOpenFlags flags = TranslateFileMode(AMode);
  FFileAccessMode = flags.Access;
  FShareMode = flags.Share;
  FCreationMode = flags.Creation;

  String longName = MakeLongPathName(FFileName);
  HANDLE handle = CreateFileW(W(longName), FFileAccessMode, FShareMode, nullptr, FCreationMode,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) RaiseError(kSCannotOpenFile);
  FHandle.reset(handle);

  LARGE_INTEGER size;
  if (!GetFileSizeEx(FHandle.get(), &size)) RaiseError(kSGetFileSizeExFailed);
  FSize = size.QuadPart;

  FCacheSize = std::max(ACacheSize, 1);
  FCache = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(FCacheSize));
}

TQdCachedFileStream::~TQdCachedFileStream() = default;

void TQdCachedFileStream::RaiseError(const char16_t* pattern) const {
  throw EQdCachedFileStreamError(Format(pattern, {FFileName}));
}

void TQdCachedFileStream::MoveFilePointer(int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  // A position below 0 is refused here rather than left to the system.
  if (position < 0 || !SetFilePointerEx(FHandle.get(), to, nullptr, FILE_BEGIN))
    RaiseError(kSSetFilePointerExFailed);
}

// Loads the block that starts at the position. False when nothing could be read.
bool TQdCachedFileStream::Refill() {
  MoveFilePointer(FCurrentPosition);
  DropCache();
  DWORD got = 0;
  if (!ReadFile(FHandle.get(), FCache.get(), static_cast<DWORD>(FCacheSize), &got, nullptr)) return false;
  FCacheEnd = FCacheStart + got;
  return got > 0;
}

int64_t TQdCachedFileStream::GetSize() { return FSize; }

void TQdCachedFileStream::SetSize(int64_t NewSize) {
  FCurrentPosition = NewSize;
  MoveFilePointer(NewSize);
  if (!SetEndOfFile(FHandle.get())) RaiseError(kSSetEndOfFileFailed);
  FSize = NewSize;
  // The cached bytes may lie past the new end.
  DropCache();
}

// Reads whole blocks past the cache straight into the caller's buffer; the cache is emptied
// as a refill would empty it.
int32_t TQdCachedFileStream::ReadUncached(uint8_t* Buffer, int32_t Count) {
  MoveFilePointer(FCurrentPosition);
  DropCache();
  DWORD got = 0;
  if (!ReadFile(FHandle.get(), Buffer, static_cast<DWORD>(Count), &got, nullptr)) return 0;
  FCurrentPosition += got;
  return static_cast<int32_t>(got);
}

int32_t TQdCachedFileStream::Read(void* Buffer, int32_t Count) {
  if (Count < 1) return 0;
  auto* out = static_cast<uint8_t*>(Buffer);
  int32_t delivered = 0;
  while (delivered < Count) {
    const bool miss = FCurrentPosition < FCacheStart || FCurrentPosition >= FCacheEnd;
    // A large read takes its whole blocks straight from the file, without the copy through
    // the cache; a rest smaller than a block is read through the cache.
    if (miss && Count - delivered >= FCacheSize) {
      const int32_t got = ReadUncached(out + delivered, (Count - delivered) / FCacheSize * FCacheSize);
      if (got == 0) break;
      delivered += got;
      continue;
    }
    if (miss && !Refill()) break;
    int64_t n = std::min<int64_t>(Count - delivered, FCacheEnd - FCurrentPosition);
    std::memcpy(out + delivered, FCache.get() + (FCurrentPosition - FCacheStart), static_cast<size_t>(n));
    FCurrentPosition += n;
    delivered += static_cast<int32_t>(n);
  }
  return delivered;
}

// Writes at the stream's position (the handle's own pointer is wherever the last refill
// left it) and keeps position, size and cache true to the file.
int32_t TQdCachedFileStream::Write(const void* Buffer, int32_t Count) {
  if (Count < 1) return 0;
  MoveFilePointer(FCurrentPosition);
  DWORD written = 0;
  if (!WriteFile(FHandle.get(), Buffer, static_cast<DWORD>(Count), &written, nullptr)) return 0;
  FCurrentPosition += written;
  FSize = std::max(FSize, FCurrentPosition);
  DropCache();
  return static_cast<int32_t>(written);
}

int64_t TQdCachedFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case TSeekOrigin::soBeginning: FCurrentPosition = Offset; break;
    case TSeekOrigin::soCurrent: FCurrentPosition = AddWrapping(FCurrentPosition, Offset); break;
    case TSeekOrigin::soEnd: FCurrentPosition = AddWrapping(GetSize(), Offset); break;
  }
  return FCurrentPosition;
}
