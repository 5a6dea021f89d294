// libFuzzer target: the chunks a window receives of another window's file lists. The
// input is a run of messages, each a flag byte (bit 0: reset first; bit 1: received with
// the dwData in the bits above), a 2-byte length and that many bytes, fed to one
// assembler. Whatever comes, the assembler holds no more than twice the bytes it took
// and never more than the total declared, and a payload it completes is the bytes of
// the messages it took, in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/PeerChunks.h"
#include "fuzz/FuzzCheck.h"

namespace {

void FeedChunks(std::span<const uint8_t> data) {
  TPeerChunkAssembler assembler;
  std::vector<uint8_t> taken;  // the payload bytes of the messages accepted since a reset
  size_t pos = 0;
  while (data.size() - pos >= 3) {
    const uint8_t flags = data[pos];
    const size_t length = std::min<size_t>(data[pos + 1] | data[pos + 2] << 8, data.size() - pos - 3);
    const std::span<const uint8_t> message = data.subspan(pos + 3, length);
    pos += 3 + length;
    if (flags & 1) {
      assembler.Reset();
      taken.clear();
    }
    const bool chunk = !(flags & 2) || (flags >> 2) == kPeerChunkData;
    bool complete = false;
    try {
      complete = flags & 2 ? assembler.Receive(flags >> 2, message) : assembler.Add(message);
    } catch (const EReadError&) {
      CHECK(!assembler.InProgress() && assembler.Received() == 0);
      taken.clear();
      continue;
    }
    const std::span<const uint8_t> bytes = chunk ? message.subspan(kPeerChunkHeaderSize) : message;
    taken.insert(taken.end(), bytes.begin(), bytes.end());
    CHECK(assembler.InProgress());
    CHECK(assembler.Received() <= assembler.Total() && assembler.Total() <= kPeerPayloadCap);
    CHECK(assembler.Capacity() <= 2 * assembler.Received());
    CHECK(complete == (assembler.Received() == assembler.Total()));
    if (complete) {
      CHECK(assembler.TakePayload() == taken);
      CHECK(!assembler.InProgress());
      taken.clear();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> data(Data, Size);
  FeedChunks(data);
  return 0;
}
