#include "app/formats/PeerChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "tests/app/formats/HeapInUse.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t size, uint32_t seed = 1) {
  Bytes bytes(size);
  uint32_t x = seed;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

// The chunk message of the bytes, made in into's buffer when it has room.
Bytes Chunk(uint32_t total, uint32_t offset, std::span<const uint8_t> bytes, Bytes into = {}) {
  into.resize(8);
  for (int i = 0; i < 4; ++i) {
    into[i] = static_cast<uint8_t>(total >> (8 * i));
    into[4 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  into.insert(into.end(), bytes.begin(), bytes.end());
  return into;
}

struct Sent {
  uintptr_t Data;
  Bytes Message;
};

std::vector<Sent> SendAll(const Bytes& payload, size_t chunkBytes = kPeerChunkBytes) {
  std::vector<Sent> sent;
  EXPECT_TRUE(SendPeerPayload(payload, [&](uintptr_t data, std::span<const uint8_t> bytes) {
    sent.push_back({data, Bytes(bytes.begin(), bytes.end())});
    return true;
  }, chunkBytes));
  return sent;
}

TEST(PeerChunks, PayloadBelowTheLimitTravelsWhole) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{70000}, kPeerMessageLimit - 1}) {
    const Bytes payload = Pattern(size);
    const std::vector<Sent> sent = SendAll(payload);
    ASSERT_EQ(sent.size(), 1u) << size;
    EXPECT_EQ(sent[0].Data, kPeerWholeData);
    EXPECT_TRUE(sent[0].Message == payload) << size;
  }
}

// Large payloads go in ordered chunks, each message below the limit, and come back whole.
TEST(PeerChunks, LargePayloadGoesInChunksAndComesBackWhole) {
  // The last: whole chunks only, enough of them to go in chunks.
  const size_t whole = (kPeerMessageLimit / kPeerChunkBytes + 1) * kPeerChunkBytes;
  const size_t sizes[] = {kPeerMessageLimit, 3 * kPeerMessageLimit + 7, whole};
  for (size_t size : sizes) {
    const Bytes payload = Pattern(size, static_cast<uint32_t>(size));
    const std::vector<Sent> sent = SendAll(payload);
    ASSERT_EQ(sent.size(), (size + kPeerChunkBytes - 1) / kPeerChunkBytes) << size;
    TPeerChunkAssembler assembler;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].Data, kPeerChunkData);
      EXPECT_LT(sent[i].Message.size(), kPeerMessageLimit);
      EXPECT_EQ(assembler.Add(sent[i].Message), i + 1 == sent.size()) << size << " chunk " << i;
    }
    EXPECT_TRUE(assembler.TakePayload() == payload) << size;
    EXPECT_FALSE(assembler.InProgress());
  }
}

TEST(PeerChunks, ChunkHeadersNameTotalAndOffset) {
  const Bytes payload = Pattern(kPeerMessageLimit + 10);
  const std::vector<Sent> sent = SendAll(payload, 400000);
  const uint32_t total = static_cast<uint32_t>(payload.size());
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[0].Message == Chunk(total, 0, Bytes(payload.begin(), payload.begin() + 400000)));
  EXPECT_TRUE(sent[1].Message == Chunk(total, 400000, Bytes(payload.begin() + 400000, payload.begin() + 800000)));
  EXPECT_TRUE(sent[2].Message == Chunk(total, 800000, Bytes(payload.begin() + 800000, payload.end())));
}

TEST(PeerChunks, SendingStopsWhenTheReceiverRefuses) {
  const Bytes payload = Pattern(3 * kPeerMessageLimit);
  int calls = 0;
  EXPECT_FALSE(SendPeerPayload(payload, [&](uintptr_t, std::span<const uint8_t>) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(SendPeerPayload(Pattern(10), [](uintptr_t, std::span<const uint8_t>) { return false; }));
}

// Chunks in an arbitrary order of faults: each is refused, drops what was gathered, and
// a payload sent afresh afterwards still comes whole.
TEST(PeerChunks, AssemblerRefusesChunksThatDoNotFit) {
  const Bytes a = Pattern(100), b = Pattern(50, 7);
  struct Case {
    const char* Name;
    std::vector<Bytes> Before;  // accepted
    Bytes Bad;
  } cases[] = {
      {"empty message", {}, {}},
      {"header cut short", {}, Bytes{200, 0, 0, 0, 0}},
      {"header without bytes", {}, Chunk(200, 0, {})},
      {"message at the limit", {}, Chunk(kPeerMessageLimit, 0, Bytes(kPeerMessageLimit - 8))},
      {"total 0", {}, Chunk(0, 0, a)},
      {"total beyond the cap", {}, Chunk(kPeerPayloadCap + 1, 0, a)},
      {"total as large as can be", {}, Chunk(0xFFFFFFFF, 0, a)},
      {"first chunk not at 0", {}, Chunk(200, 100, a)},
      {"chunk longer than the total", {}, Chunk(99, 0, a)},
      {"total changed", {Chunk(200, 0, a)}, Chunk(201, 100, a)},
      {"chunk repeated", {Chunk(200, 0, a)}, Chunk(200, 0, a)},
      {"gap", {Chunk(200, 0, a)}, Chunk(200, 150, b)},
      {"overlap", {Chunk(200, 0, a)}, Chunk(200, 50, a)},
      {"beyond the total", {Chunk(200, 0, a), Chunk(200, 100, b)}, Chunk(200, 150, a)},
      {"after the last", {Chunk(150, 0, a), Chunk(150, 100, b)}, Chunk(150, 150, b)},
  };
  for (const Case& c : cases) {
    TPeerChunkAssembler assembler;
    for (const Bytes& chunk : c.Before) EXPECT_NO_THROW(assembler.Add(chunk)) << c.Name;
    EXPECT_THROW(assembler.Add(c.Bad), EReadError) << c.Name;
    EXPECT_FALSE(assembler.InProgress()) << c.Name;
    EXPECT_EQ(assembler.Received(), 0u) << c.Name;
    EXPECT_TRUE(assembler.TakePayload().empty()) << c.Name;
    EXPECT_FALSE(assembler.Add(Chunk(150, 0, a))) << c.Name;
    EXPECT_TRUE(assembler.Add(Chunk(150, 100, b))) << c.Name;
    Bytes whole = a;
    whole.insert(whole.end(), b.begin(), b.end());
    EXPECT_TRUE(assembler.TakePayload() == whole) << c.Name;
  }
}

// What a window receives goes through one door: whole payloads and chunks alike.
TEST(PeerChunks, ReceiveTakesWholePayloadsAndChunks) {
  TPeerChunkAssembler assembler;
  for (const Bytes& payload : {Pattern(0), Pattern(5000), Pattern(kPeerMessageLimit + 3)}) {
    bool complete = false;
    EXPECT_TRUE(SendPeerPayload(payload, [&](uintptr_t data, std::span<const uint8_t> bytes) {
      EXPECT_FALSE(complete);
      complete = assembler.Receive(data, bytes);
      return true;
    }));
    EXPECT_TRUE(complete) << payload.size();
    EXPECT_TRUE(assembler.InProgress());
    EXPECT_TRUE(assembler.TakePayload() == payload) << payload.size();
    EXPECT_FALSE(assembler.InProgress());
  }
}

TEST(PeerChunks, ReceiveRefusesForeignAndMisplacedMessages) {
  const Bytes a = Pattern(100);
  TPeerChunkAssembler assembler;
  EXPECT_THROW(assembler.Receive(2, a), EReadError);
  EXPECT_THROW(assembler.Receive(uintptr_t(-1), Chunk(200, 0, a)), EReadError);
  EXPECT_THROW(assembler.Receive(kPeerWholeData, Bytes(kPeerMessageLimit)), EReadError);
  EXPECT_FALSE(assembler.InProgress());

  EXPECT_FALSE(assembler.Receive(kPeerChunkData, Chunk(200, 0, a)));
  EXPECT_THROW(assembler.Receive(kPeerWholeData, a), EReadError);  // in the middle of chunks
  EXPECT_FALSE(assembler.InProgress());

  EXPECT_TRUE(assembler.Receive(kPeerWholeData, a));
  EXPECT_THROW(assembler.Receive(kPeerWholeData, a), EReadError);  // the first not yet taken
  EXPECT_TRUE(assembler.TakePayload().empty());
}

TEST(PeerChunks, ResetDropsAPayloadHalfWay) {
  TPeerChunkAssembler assembler;
  EXPECT_FALSE(assembler.Add(Chunk(20, 0, Pattern(10))));
  EXPECT_TRUE(assembler.InProgress());
  EXPECT_EQ(assembler.Total(), 20u);
  assembler.Reset();
  EXPECT_FALSE(assembler.InProgress());
  EXPECT_THROW(assembler.Add(Chunk(20, 10, Pattern(10))), EReadError);
  EXPECT_TRUE(assembler.Add(Chunk(3, 0, Bytes{1, 2, 3})));
  EXPECT_TRUE(assembler.TakePayload() == (Bytes{1, 2, 3}));
}

// A declared gigabyte costs nothing until its bytes come, and what arrives costs at most
// about twice its bytes whatever the chunks' sizes: tiny ones, those of this sender, the
// largest an earlier build sent, mixed. Built with AddressSanitizer, what the assembler
// says it holds is checked against what it took from the heap.
TEST(PeerChunks, MemoryFollowsTheBytesThatArrive) {
  const size_t largest = kPeerMessageLimit - 1 - kPeerChunkHeaderSize;
  struct Case {
    const char* Name;
    std::vector<size_t> Sizes;  // of the chunks, over and over
    size_t Bytes;               // sent in all
  } cases[] = {
      {"1-byte chunks", {1}, 160000},
      {"8-byte chunks", {8}, 320000},
      {"64-byte chunks", {64}, size_t{1} << 20},
      {"about a kilobyte", {1000, 1001, 1077, 1199}, size_t{1} << 20},
      {"this sender's", {kPeerChunkBytes}, 3 * kPeerChunkBytes + 5},
      {"an earlier build's largest", {largest}, 3 * largest},
      {"tiny and large mixed", {1, kPeerChunkBytes, 8, 64, 1, 70000, largest, 3, 65535, 65536, 9}, size_t{5} << 20},
  };
  for (const Case& c : cases) {
    const Bytes payload = Pattern(c.Bytes, static_cast<uint32_t>(c.Bytes));
    // The gigabyte never completes; the payload's own size does, and comes back whole.
    for (const size_t declared : {kPeerPayloadCap, c.Bytes}) {
      Bytes message;
      message.reserve(kPeerMessageLimit);  // no block of the test's comes or goes below
      TPeerChunkAssembler assembler;
      const std::optional<int64_t> heapBefore = HeapInUse();
      size_t offset = 0;
      for (size_t i = 0; offset < c.Bytes; ++i) {
        const size_t count = std::min(c.Sizes[i % c.Sizes.size()], c.Bytes - offset);
        message = Chunk(static_cast<uint32_t>(declared), static_cast<uint32_t>(offset),
                        std::span(payload).subspan(offset, count), std::move(message));
        offset += count;
        ASSERT_EQ(assembler.Add(message), offset == declared) << c.Name << " at " << offset;
        ASSERT_EQ(assembler.Received(), offset) << c.Name;
        ASSERT_LE(assembler.Capacity(), 2 * offset + kPeerHeldSlack) << c.Name << " at " << offset;
        if (heapBefore) {
          ASSERT_LE(*HeapInUse() - *heapBefore, static_cast<int64_t>(assembler.Capacity()))
              << c.Name << " at " << offset;
        }
      }
      if (declared == c.Bytes) {
        EXPECT_TRUE(assembler.TakePayload() == payload) << c.Name;
      }
    }
  }
}

}  // namespace

// A payload over the sender's cap goes nowhere, in one piece or in many; one at the cap
// goes. No cap lets more through than a receiver takes.
TEST(PeerChunks, APayloadOverTheCapIsNotSent) {
  struct Case {
    size_t Size;
    size_t Cap;
    bool Sent;
  } cases[] = {
      {100, 100, true},
      {101, 100, false},
      {3 * kPeerMessageLimit, 3 * kPeerMessageLimit, true},
      {3 * kPeerMessageLimit + 1, 3 * kPeerMessageLimit, false},
  };
  for (const Case& c : cases) {
    const Bytes payload = Pattern(c.Size);
    int messages = 0;
    const bool sent = SendPeerPayload(payload, [&](uintptr_t, std::span<const uint8_t>) { return ++messages > 0; },
                                      kPeerChunkBytes, c.Cap);
    EXPECT_EQ(sent, c.Sent) << c.Size;
    EXPECT_EQ(messages > 0, c.Sent) << c.Size;
  }
  EXPECT_TRUE(PeerPayloadFits(kPeerPayloadCap));
  EXPECT_FALSE(PeerPayloadFits(kPeerPayloadCap + 1));
  EXPECT_FALSE(PeerPayloadFits(kPeerPayloadCap + 1, SIZE_MAX));
}
