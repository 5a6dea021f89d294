#include "app/formats/PeerChunks.h"

#include <algorithm>

#include "platform/base/ByteOrder.h"

namespace {

void PutUInt32(uint8_t* AOut, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) AOut[i] = static_cast<uint8_t>(AValue >> (8 * i));
}

// A chunk this large is a piece of its own; smaller ones join the last piece while it is
// smaller than this too, so that a piece's own cost (its block's header, its place in the
// list of pieces) stays small beside its bytes whatever size the chunks come in.
constexpr size_t kJoinBelow = 64 * 1024;

// A heap block of ABytes as glibc and the Windows heap give it out, at most: a header of
// up to 16 bytes and rounding to 16.
size_t HeapBlock(size_t ABytes) { return ABytes == 0 ? 0 : (ABytes + 16 + 15) / 16 * 16; }

}  // namespace

bool SendPeerPayload(std::span<const uint8_t> APayload, const TPeerSend& ASend, size_t AChunkBytes, size_t ACap) {
  if (!PeerPayloadFits(APayload.size(), ACap)) return false;
  if (APayload.size() < kPeerMessageLimit) return ASend(kPeerWholeData, APayload);

  AChunkBytes = std::clamp<size_t>(AChunkBytes, 1, kPeerMessageLimit - 1 - kPeerChunkHeaderSize);
  std::vector<uint8_t> message;
  message.reserve(kPeerChunkHeaderSize + std::min(AChunkBytes, APayload.size()));
  for (size_t offset = 0; offset < APayload.size(); offset += AChunkBytes) {
    const size_t count = std::min(AChunkBytes, APayload.size() - offset);
    message.resize(kPeerChunkHeaderSize);
    PutUInt32(message.data(), static_cast<uint32_t>(APayload.size()));
    PutUInt32(message.data() + 4, static_cast<uint32_t>(offset));
    message.insert(message.end(), APayload.begin() + offset, APayload.begin() + offset + count);
    if (!ASend(kPeerChunkData, message)) return false;
  }
  return true;
}

void TPeerChunkAssembler::Fail(const char16_t* AWhat) {
  Reset();
  throw EReadError(String(u"Cannot receive file lists: ") + AWhat);
}

bool TPeerChunkAssembler::Receive(uintptr_t AData, std::span<const uint8_t> AMessage) {
  if (AData == kPeerChunkData) return Add(AMessage);
  if (AData != kPeerWholeData) Fail(u"unknown message");
  if (InProgress()) Fail(u"whole payload between chunks");
  if (AMessage.size() >= kPeerMessageLimit) Fail(u"message too large");
  Keep(AMessage);
  FReceived = FTotal = AMessage.size();
  FComplete = true;
  return true;
}

bool TPeerChunkAssembler::Add(std::span<const uint8_t> AMessage) {
  if (AMessage.size() >= kPeerMessageLimit) Fail(u"message too large");
  if (AMessage.size() <= kPeerChunkHeaderSize) Fail(u"chunk without bytes");
  const size_t total = Bytes::Le32(AMessage.data());
  const size_t offset = Bytes::Le32(AMessage.data() + 4);
  const std::span<const uint8_t> bytes = AMessage.subspan(kPeerChunkHeaderSize);

  if (FComplete) Fail(u"chunk after the last");
  if (total == 0 || total > kPeerPayloadCap) Fail(u"total size out of range");
  if (FTotal != 0 && total != FTotal) Fail(u"total size changed");
  if (offset != FReceived) Fail(u"chunk out of order");
  if (bytes.size() > total - offset) Fail(u"chunk beyond the total size");

  FTotal = total;
  Keep(bytes);
  FReceived += bytes.size();
  FComplete = FReceived == FTotal;
  return FComplete;
}

// Large chunks are kept as they came and joined once the last one is in: memory holds the
// bytes that arrived, whatever total was declared, and nothing large is moved while the
// payload grows (fresh pages are dear: growing one block by doubling cost more than the
// chunks' own bytes). A small chunk goes into the last piece when that piece has room or
// is still small; a small piece grows by half, so its block stays within 1.5 times its
// bytes.
void TPeerChunkAssembler::Keep(std::span<const uint8_t> ABytes) {
  if (!FPieces.empty() && ABytes.size() < kJoinBelow) {
    std::vector<uint8_t>& last = FPieces.back();
    const size_t needed = last.size() + ABytes.size();
    if (needed <= last.capacity() || last.size() < kJoinBelow) {
      if (needed > last.capacity()) last.reserve(std::max(needed, last.capacity() + last.capacity() / 2));
      last.insert(last.end(), ABytes.begin(), ABytes.end());
      return;
    }
  }
  FPieces.emplace_back(ABytes.begin(), ABytes.end());
}

size_t TPeerChunkAssembler::Capacity() const {
  size_t held = HeapBlock(FPieces.capacity() * sizeof(FPieces[0]));
  for (const std::vector<uint8_t>& piece : FPieces) held += HeapBlock(piece.capacity());
  return held;
}

std::vector<uint8_t> TPeerChunkAssembler::TakePayload() {
  std::vector<uint8_t> payload;
  if (FComplete) {
    if (FPieces.size() == 1) {
      payload.swap(FPieces.front());
    } else {
      payload.reserve(FReceived);
      for (std::vector<uint8_t>& piece : FPieces) {
        payload.insert(payload.end(), piece.begin(), piece.end());
        piece = std::vector<uint8_t>();
      }
    }
  }
  Reset();
  return payload;
}

void TPeerChunkAssembler::Reset() {
  FPieces = std::vector<std::vector<uint8_t>>();
  FReceived = 0;
  FTotal = 0;
  FComplete = false;
}
