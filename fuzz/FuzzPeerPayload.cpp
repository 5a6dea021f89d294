// libFuzzer target: a payload of another window's file lists, up to the lists a window
// would make tabs of. Its frame is split and every list read. The views stay inside the
// payload and cover it exactly, in order; a payload the frame refuses gives nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/formats/PeerPayload.h"
#include "fuzz/FuzzCheck.h"

namespace {

void ReadList(std::span<const uint8_t> bytes) {
  try {
    TFileListReader reader(bytes);
    ReadFileListHeader(reader);
    while (!reader.AtEnd()) reader.ReadItem();
  } catch (const EReadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> payload(Data, Size);
  std::vector<std::span<const uint8_t>> lists;
  try {
    lists = SplitPeerPayload(payload);
  } catch (const EReadError&) {
    return 0;
  }
  // The count, then per list its size and its bytes, to the last byte.
  size_t at = 4;
  for (std::span<const uint8_t> list : lists) {
    CHECK(list.size() >= kFileListHeaderSize);
    CHECK(list.data() == Data + at + 4);
    at += 4 + list.size();
    ReadList(list);
  }
  CHECK(at == Size);
  return 0;
}
