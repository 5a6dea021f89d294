// libFuzzer target: the messages one window sends another of its file lists, and what
// the receiving window puts together of them. The first byte picks the form.
//
// Below 0x80: the rest is a run of messages, each a flag byte (bit 0: reset first; bit 1:
// received with the dwData in the bits above), a 2-byte length and that many bytes, fed
// to one assembler. Whatever comes, the assembler holds no more than twice the bytes it
// took (and a little) and never more than the total declared, what it takes from the heap
// is no more than it says it holds, and a payload it completes is the bytes of the
// messages it took, in order.
//
// From 0x80: a payload is sent and received again. Bits 0-1 pick its size (bytes 1-2,
// or just below, just above or around the 1 MiB message limit), bit 2 the sender's own
// chunk size (else bytes 3-5 give it), bit 3 a fault on the way: message byte 6 is lost
// (bit 4) or comes twice. The payload repeats the bytes from byte 7 on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "app/formats/PeerChunks.h"
#include "fuzz/FuzzCheck.h"
#include "tests/app/formats/HeapInUse.h"

namespace {

// Heap bytes this thread took (or, below 0, gave back) since the call before.
class THeapChange {
 public:
  int64_t Next() {
    const int64_t now = HeapInUse().value_or(0);
    const int64_t change = now - FLast;
    FLast = now;
    return change;
  }

 private:
  int64_t FLast = HeapInUse().value_or(0);
};

void FeedChunks(std::span<const uint8_t> data) {
  TPeerChunkAssembler assembler;
  std::vector<uint8_t> taken;  // the payload bytes of the messages accepted since a reset
  taken.reserve(data.size());  // never grows, so that the heap's changes are the assembler's
  int64_t held = 0;            // heap bytes the assembler took
  THeapChange heap;
  size_t pos = 0;
  while (data.size() - pos >= 3) {
    const uint8_t flags = data[pos];
    const size_t length = std::min<size_t>(data[pos + 1] | data[pos + 2] << 8, data.size() - pos - 3);
    const std::span<const uint8_t> message = data.subspan(pos + 3, length);
    pos += 3 + length;
    if (flags & 1) {
      assembler.Reset();
      held += heap.Next();
      CHECK(held == 0);
      taken.clear();
    }
    const bool chunk = !(flags & 2) || (flags >> 2) == kPeerChunkData;
    bool complete = false;
    bool refused = false;
    try {
      complete = flags & 2 ? assembler.Receive(flags >> 2, message) : assembler.Add(message);
    } catch (const EReadError&) {
      refused = true;
    }
    held += heap.Next();  // the exception is gone by now
    if (refused) {
      CHECK(!assembler.InProgress() && assembler.Received() == 0 && held == 0);
      taken.clear();
      continue;
    }
    const std::span<const uint8_t> bytes = chunk ? message.subspan(kPeerChunkHeaderSize) : message;
    taken.insert(taken.end(), bytes.begin(), bytes.end());
    CHECK(assembler.InProgress());
    CHECK(assembler.Received() <= assembler.Total() && assembler.Total() <= kPeerPayloadCap);
    CHECK(held >= 0 && static_cast<size_t>(held) <= assembler.Capacity());
    CHECK(assembler.Capacity() <= 2 * assembler.Received() + kPeerHeldSlack);
    CHECK(complete == (assembler.Received() == assembler.Total()));
    if (complete) {
      CHECK(assembler.TakePayload() == taken);
      held += heap.Next();
      CHECK(!assembler.InProgress() && held == 0);
      taken.clear();
    }
  }
}

struct TSent {
  uintptr_t Data;
  std::vector<uint8_t> Bytes;
};

void RoundTrip(std::span<const uint8_t> data) {
  const auto byte = [&](size_t i) -> size_t { return i < data.size() ? data[i] : 0; };
  const uint8_t mode = data[0];
  const size_t number = byte(1) | byte(2) << 8;
  size_t size = number;
  switch (mode & 3) {
    case 1: size = kPeerMessageLimit - 1 - byte(1) % 16; break;
    case 2: size = kPeerMessageLimit + number % 4096; break;
    case 3: size = kPeerMessageLimit - 2 + byte(1) % 5; break;
  }
  // At most about 64 chunks, to keep a run quick.
  const size_t chunkBytes =
      mode & 4 ? kPeerChunkBytes : std::max(byte(3) | byte(4) << 8 | byte(5) << 16, size / 64 + 1);
  const std::span<const uint8_t> pattern = data.size() > 7 ? data.subspan(7) : data;
  // The pattern doubled up to the size (a byte loop over a megabyte costs a sanitized run
  // dearly), with every 256th byte counting up so that the bytes are not one pattern.
  std::vector<uint8_t> payload(size);
  if (size > 0) {
    size_t filled = std::min(size, pattern.size());
    std::memcpy(payload.data(), pattern.data(), filled);
    while (filled < size) {
      const size_t count = std::min(filled, size - filled);
      std::memcpy(payload.data() + filled, payload.data(), count);
      filled += count;
    }
    for (size_t i = 255; i < size; i += 256) payload[i] = static_cast<uint8_t>(i >> 8);
  }

  std::vector<TSent> sent;
  const bool done = SendPeerPayload(payload, [&](uintptr_t AData, std::span<const uint8_t> ABytes) {
    sent.push_back({AData, std::vector<uint8_t>(ABytes.begin(), ABytes.end())});
    return true;
  }, chunkBytes);
  CHECK(done);

  // What went: the payload whole while it fits one message, else chunks in order, each
  // message below the limit.
  const size_t largestChunk = std::clamp<size_t>(chunkBytes, 1, kPeerMessageLimit - 1 - kPeerChunkHeaderSize);
  if (size < kPeerMessageLimit) {
    CHECK(sent.size() == 1 && sent[0].Data == kPeerWholeData && sent[0].Bytes == payload);
  } else {
    CHECK(sent.size() == (size + largestChunk - 1) / largestChunk);
    size_t offset = 0;
    for (const TSent& message : sent) {
      CHECK(message.Data == kPeerChunkData);
      CHECK(message.Bytes.size() < kPeerMessageLimit && message.Bytes.size() > kPeerChunkHeaderSize);
      const uint8_t* header = message.Bytes.data();
      CHECK((header[0] | header[1] << 8 | header[2] << 16 | size_t{header[3]} << 24) == size);
      CHECK((header[4] | header[5] << 8 | header[6] << 16 | size_t{header[7]} << 24) == offset);
      const size_t count = message.Bytes.size() - kPeerChunkHeaderSize;
      CHECK(count <= largestChunk);
      CHECK(std::equal(message.Bytes.begin() + kPeerChunkHeaderSize, message.Bytes.end(), payload.begin() + offset));
      offset += count;
    }
    CHECK(offset == size);
    // Sent whole, it is refused.
    TPeerChunkAssembler whole;
    bool refused = false;
    try {
      whole.Receive(kPeerWholeData, payload);
    } catch (const EReadError&) {
      refused = true;
    }
    CHECK(refused && !whole.InProgress());
  }

  // A lost message never completes the payload; one that comes twice is refused, after
  // the payload when it was the last.
  const bool fault = (mode & 8) && sent.size() > 1;
  const size_t faulty = byte(6) % sent.size();
  if (fault) {
    if (mode & 16) sent.erase(sent.begin() + static_cast<ptrdiff_t>(faulty));
    else sent.insert(sent.begin() + static_cast<ptrdiff_t>(faulty) + 1, sent[faulty]);
  }
  TPeerChunkAssembler assembler;
  int completed = 0;
  bool failed = false;
  for (const TSent& message : sent) {
    try {
      if (assembler.Receive(message.Data, message.Bytes)) {
        CHECK(assembler.TakePayload() == payload);
        ++completed;
      }
    } catch (const EReadError&) {
      failed = true;
    }
  }
  if (!fault) {
    CHECK(completed == 1 && !failed);
  } else if (mode & 16) {
    CHECK(completed == 0);
  } else {
    CHECK(failed && completed == (faulty + 2 == sent.size() ? 1 : 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> data(Data, Size);
  if (Size == 0) return 0;
  if (Data[0] & 0x80) RoundTrip(data);
  else FeedChunks(data.subspan(1));
  return 0;
}
