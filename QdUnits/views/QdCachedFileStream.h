#pragma once
// The read-cached stream every viewed file is read through: one block of the file is kept in
// memory, so many small reads (a 16-byte row, a 4-byte header field) cost one system read
// per block, and a large read (a search block) goes straight to the caller's buffer.
// The file's size is learnt once, at opening.
#include <cstdint>
#include <memory>

#include "platform/base/Exception.h"
#include "platform/base/FileMode.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"

KP_DECLARE_EXCEPTION(EQdCachedFileStreamError, Exception)

// The CreateFileW arguments a file-mode word stands for.
struct TQdFileOpenFlags {
  uint32_t Access;
  uint32_t Share;
  uint32_t Creation;
};
TQdFileOpenFlags TranslateFileMode(uint16_t AMode);

// The path made full against the current folder (runs of separators become one); the
// path itself when the system cannot.
String FullPathName(const String& APath);

// The "\\?\" form of a path, so that names beyond 260 characters open.
String MakeLongPathName(const String& APath);

class TQdCachedFileStream : public TStream {
 public:
  // Opens the file; raises EQdCachedFileStreamError naming AFileName when it cannot.
  TQdCachedFileStream(const String& AFileName, uint16_t AMode, int32_t ACacheSize);
  ~TQdCachedFileStream() override;

  int64_t GetSize() override;
  void SetSize(int64_t NewSize) override;
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

 private:
  struct THandleCloser {
    void operator()(void* handle) const noexcept;
  };

  [[noreturn]] void RaiseError(const char16_t* pattern) const;
  void MoveFilePointer(int64_t position);
  bool Refill();
  int32_t ReadUncached(uint8_t* Buffer, int32_t Count);
  void DropCache() { FCacheStart = FCacheEnd = FCurrentPosition; }

  std::unique_ptr<void, THandleCloser> FHandle;
  String FFileName;
  int64_t FSize = 0;
  uint32_t FFileAccessMode = 0;
  uint32_t FShareMode = 0;
  uint32_t FCreationMode = 0;
  std::unique_ptr<uint8_t[]> FCache;
  int32_t FCacheSize = 0;
  int64_t FCurrentPosition = 0;
  int64_t FCacheStart = 0;
  int64_t FCacheEnd = 0;
};
