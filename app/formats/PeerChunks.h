#pragma once
// The file lists one program window hands another travel in WM_COPYDATA messages. A
// message of about 2 MiB or more can kill the receiving process, so a payload of 1 MiB
// or more goes in chunks, each a message below 1 MiB. Portable: the window code sends
// the messages and hands what arrives to the assembler.
//
// A whole payload: dwData kPeerWholeData, the payload's bytes.
// A chunk:         dwData kPeerChunkData, the total size of the payload (4 bytes), the
//                  offset of this chunk in it (4 bytes), then the chunk's bytes; chunks
//                  come in order, each starting where the one before ended.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/base/Exception.h"

inline constexpr uintptr_t kPeerWholeData = 0;
inline constexpr uintptr_t kPeerChunkData = 1;

inline constexpr size_t kPeerMessageLimit = size_t{1} << 20;      // every message is smaller
inline constexpr size_t kPeerChunkHeaderSize = 8;
// Of the payload, per chunk. Under half a MiB: the message buffers of a larger one come
// fresh from the system for every message, and touching fresh pages cost more than the
// copying itself (a 553 MB payload: 5.4 s in transit in chunks of 960 KiB, 1.8 s in these).
inline constexpr size_t kPeerChunkBytes = 448 * 1024;
inline constexpr size_t kPeerPayloadCap = size_t{1} << 30;         // largest total accepted
// What an assembler may hold beyond twice the bytes it received: the blocks of its first
// pieces and of its list of pieces.
inline constexpr size_t kPeerHeldSlack = 256;

// Whether a payload of ASize bytes may go to another window: at most ACap, which a
// receiver takes at most kPeerPayloadCap.
inline bool PeerPayloadFits(size_t ASize, size_t ACap = kPeerPayloadCap) {
  return ASize <= ACap && ASize <= kPeerPayloadCap;
}

// Hands the messages of the payload to ASend in order (dwData, bytes): the payload itself
// when it is below kPeerMessageLimit, else its chunks of at most AChunkBytes. The bytes
// handed on live until ASend returns. Stops when ASend returns false. False when ASend
// stopped or the payload does not fit ACap (nothing is sent then).
using TPeerSend = std::function<bool(uintptr_t AData, std::span<const uint8_t> ABytes)>;
bool SendPeerPayload(std::span<const uint8_t> APayload, const TPeerSend& ASend,
                     size_t AChunkBytes = kPeerChunkBytes, size_t ACap = kPeerPayloadCap);

// Puts chunks back together. Every chunk is checked against what came before: the same
// total, the offset where the last chunk ended, at least one byte and no byte beyond
// the total, the whole message below kPeerMessageLimit, the total at most
// kPeerPayloadCap. Memory grows with the bytes that arrive, never with a total that was
// only declared: at most 2 * Received() + kPeerHeldSlack, whatever the chunks' sizes.
class TPeerChunkAssembler {
 public:
  // Takes one WM_COPYDATA message: a whole payload (kPeerWholeData) or a chunk
  // (kPeerChunkData, see Add). True when a payload is complete, which TakePayload then
  // gives. Another dwData, a whole payload in the middle of chunks, or one of
  // kPeerMessageLimit bytes or more raise EReadError and drop what was gathered.
  bool Receive(uintptr_t AData, std::span<const uint8_t> AMessage);
  // Takes one chunk message (header and bytes). True when it completed the payload,
  // which TakePayload then gives. A chunk that does not fit raises EReadError and drops
  // what was gathered.
  bool Add(std::span<const uint8_t> AMessage);
  // The completed payload (empty when none is complete); the assembler is empty
  // afterwards.
  std::vector<uint8_t> TakePayload();
  // Drops what was gathered; the next chunk must start a payload.
  void Reset();

  // A payload begun, or complete and not yet taken.
  bool InProgress() const { return FTotal != 0 || FComplete; }
  size_t Received() const { return FReceived; }
  size_t Total() const { return FTotal; }
  // The memory held for what was received, as the heap gives it out: every block
  // reserved (the pieces and the list of them) with its header and rounding.
  size_t Capacity() const;

 private:
  [[noreturn]] void Fail(const char16_t* AWhat);
  void Keep(std::span<const uint8_t> ABytes);

  std::vector<std::vector<uint8_t>> FPieces;  // large chunks as they came, small ones joined
  size_t FReceived = 0;
  size_t FTotal = 0;  // 0: no payload begun
  bool FComplete = false;
};
