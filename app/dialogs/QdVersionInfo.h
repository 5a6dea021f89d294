#pragma once
// A file's Windows version resource, read through the system's version functions and
// answered by the portable reader of its bytes.
#include <cstdint>
#include <vector>

#include "app/formats/VersionBlock.h"
#include "platform/base/String.h"

// Size in bytes of the file's version resource; 0 when it has none.
uint32_t GetVersionInfoSize(const String& FileName);
// The resource's bytes (Size of them); raises Exception "Cannot Load Version Information".
std::vector<uint8_t> LoadVersionInfo(const String& FileName, uint32_t Size);

class TQdVersionInfo : public TQdVersionBlock {
 public:
  // Reads everything; the errors of loading and of the fixed information pass to the caller.
  explicit TQdVersionInfo(const String& FileName);
};
