#include "QdUnits/image/QdImageViewUtils.h"
#include "platform/base/ByteOrder.h"
#include "platform/graphics/GraphicErrors.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

using namespace std::literals;

namespace {

using namespace Bytes;

// ---------------------------------------------------------------------------
// PNG image data

constexpr int32_t kIdatBufferSize = 65535;

void EndIdatInflate(TIdatInflateState& AState);

}  // namespace

// zlib over the IDAT chunks; zlib's record points into itself, so it stays put.
struct TIdatInflateState {
  TIdatInflateState() = default;
  TIdatInflateState(const TIdatInflateState&) = delete;
  TIdatInflateState& operator=(const TIdatInflateState&) = delete;
  ~TIdatInflateState() { EndIdatInflate(*this); }

  z_stream Zlib{};
  std::vector<uint8_t> Input;
  TStream* Stream = nullptr;
  int64_t Position = 0;
  bool Started = false;
  bool Ended = false;  // zlib met the end of the stream
};

namespace {

// False when zlib cannot start.
bool BeginIdatInflate(TStream& AStream, TIdatInflateState& AState) {
  AState.Zlib = z_stream{};
  AState.Input.assign(kIdatBufferSize, 0);
  AState.Stream = &AStream;
  AState.Position = AStream.Position();
  AState.Started = inflateInit(&AState.Zlib) == Z_OK;
  return AState.Started;
}

void EndIdatInflate(TIdatInflateState& AState) {
  if (AState.Started) inflateEnd(&AState.Zlib);
  AState.Started = false;
  AState.Input = {};
}

// At the end of a used-up chunk: its stored CRC, then the next chunk's length and type.
// False when the CRC differs or the next chunk is not image data.
bool NextIdatChunk(TIdatInflateState& AState, int64_t& AEndPosition, uint32_t& ACrc) {
  const auto tail = ReadBlock<12>(*AState.Stream);
  if (Be32(tail.data()) != ACrc || !BytesAre(tail.data() + 8, "IDAT"sv)) return false;
  ACrc = crc32(0, tail.data() + 8, 4);
  AState.Position += 12;
  AEndPosition = AState.Position + Be32(tail.data() + 4);
  return true;
}

// More of the current chunk into zlib's input; the bytes read, 0 at the file's end.
int32_t ReadIdatInput(TIdatInflateState& AState, int64_t AEndPosition, uint32_t& ACrc) {
  const auto wanted = static_cast<int32_t>(std::min<int64_t>(kIdatBufferSize, AEndPosition - AState.Position));
  const int32_t got = AState.Stream->Read(AState.Input.data(), wanted);
  if (got <= 0) return 0;
  ACrc = crc32(ACrc, AState.Input.data(), static_cast<uInt>(got));
  AState.Position += got;
  AState.Zlib.next_in = AState.Input.data();
  AState.Zlib.avail_in = static_cast<uInt>(got);
  return got;
}

// Fills ABuffer with ACount inflated bytes, moving on to the next IDAT chunk when one
// is used up (its CRC must match). Gives -1 on damage, fewer bytes than asked when
// the file ends inside a chunk. ACrc holds zlib's running CRC of the current chunk.
int32_t InflateIdatRow(TIdatInflateState& AState, uint8_t* ABuffer, int32_t ACount, int64_t& AEndPosition,
                       uint32_t& ACrc) {
  z_stream& z = AState.Zlib;
  z.next_out = ABuffer;
  z.avail_out = static_cast<uInt>(ACount);
  while (z.avail_out > 0) {
    if (z.avail_in == 0 && AState.Position == AEndPosition) {
      if (!NextIdatChunk(AState, AEndPosition, ACrc)) return -1;
      continue;
    }
    if (z.avail_in == 0 && ReadIdatInput(AState, AEndPosition, ACrc) == 0)
      return ACount - static_cast<int32_t>(z.avail_out);
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result < 0 || result == Z_NEED_DICT) return -1;
    AState.Ended = result == Z_STREAM_END;
    if (AState.Ended && z.avail_out > 0) return -1;
  }
  return ACount;
}

uint64_t PngRowLength(uint8_t AColorType, uint8_t ABitDepth, uint32_t AWidth) {
  const uint64_t bits = uint64_t{ABitDepth} * AWidth;
  switch (AColorType) {
    case 0:
    case 3:
      return (bits + 7) / 8;
    case 2:
      return bits * 3 / 8;
    case 4:
      return bits * 2 / 8;
    case 6:
      return bits * 4 / 8;
    default:
      return 0;
  }
}

bool PngBitDepthAllowed(uint8_t AColorType, uint8_t ABitDepth) {
  switch (AColorType) {
    case 0:
      return ABitDepth == 1 || ABitDepth == 2 || ABitDepth == 4 || ABitDepth == 8 || ABitDepth == 16;
    case 2:
    case 4:
    case 6:
      return ABitDepth == 8 || ABitDepth == 16;
    case 3:
      return ABitDepth == 1 || ABitDepth == 2 || ABitDepth == 4 || ABitDepth == 8;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Broken-image pre-check

bool CheckPngData(TStream& AStream, uint8_t AColorType, uint8_t ABitDepth, int32_t AWidth, int32_t AHeight) {
  // Sizes of 2^31 and more (negative here) are not PNG sizes.
  if (AWidth < 0 || AHeight < 0) return true;
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);

  const int64_t size = AStream.Size();
  int64_t pos = 33;
  int64_t endPosition = 0;
  for (;;) {
    if (pos >= size) return true;  // no image data
    const auto chunk = ReadBlockAt<8>(AStream, pos);
    if (BytesAre(chunk.data() + 4, "IDAT"sv)) {
      endPosition = pos + 8 + int64_t{Be32(chunk.data())};
      break;
    }
    pos += 12 + int64_t{Be32(chunk.data())};
  }

  TIdatInflateState state;
  if (!BeginIdatInflate(AStream, state)) return true;

  // Each row is its filter byte and its pixels. The rows are thrown away, so they
  // are inflated in pieces of a fixed buffer rather than one whole row at a time.
  const uint64_t rowBytes = PngRowLength(AColorType, ABitDepth, static_cast<uint32_t>(AWidth)) + 1;
  const uint64_t height = static_cast<uint64_t>(AHeight);
  uint64_t remaining = rowBytes > std::numeric_limits<uint64_t>::max() / std::max<uint64_t>(height, 1)
                           ? std::numeric_limits<uint64_t>::max()
                           : rowBytes * height;
  constexpr int32_t kPieceSize = 65536;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(remaining, kPieceSize)));
  while (remaining > 0) {
    const auto count = static_cast<int32_t>(std::min<uint64_t>(remaining, kPieceSize));
    const int32_t got = InflateIdatRow(state, piece.data(), count, endPosition, crc);
    if (got < 0) return true;
    // The file ends inside the image data: nothing more can be read, and that alone
    // is no damage to this test.
    if (got < count) return false;
    remaining -= static_cast<uint64_t>(count);
  }
  return false;
}

bool IsBrokenImage(TStream& AStream, ImageFormatCode AFormat) {
  try {
    AStream.SetPosition(0);
    switch (AFormat) {
      case ifBmp: {
        const auto h = ReadBlockAt<40>(AStream, 14);
        return Le16(h.data() + 14) > 256 || Le32(h.data() + 32) > 256;
      }
      case ifPng: {
        const auto ihdr = ReadBlockAt<25>(AStream, 8);
        const uint8_t bitDepth = ihdr[16];
        const uint8_t colorType = ihdr[17];
        if (!PngBitDepthAllowed(colorType, bitDepth)) return true;
        return CheckPngData(AStream, colorType, bitDepth, static_cast<int32_t>(Be32(ihdr.data() + 8)),
                            static_cast<int32_t>(Be32(ihdr.data() + 12)));
      }
      case ifEmf: {
        const auto h = ReadBlockAt<100>(AStream, 0);
        return Le32(h.data() + 48) < 100;
      }
      default:
        return false;
    }
  } catch (...) {
    return true;
  }
}

// ---------------------------------------------------------------------------
// The check made while decoding

TPngDataCheck::TPngDataCheck() = default;
TPngDataCheck::~TPngDataCheck() = default;

void TPngDataCheck::Begin(TStream& AStream, uint32_t AFirstLength) {
  FCrc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
  FEndPosition = AStream.Position() + AFirstLength;
  FState = std::make_unique<TIdatInflateState>();
  if (!BeginIdatInflate(AStream, *FState)) FDamaged = true;
}

int32_t TPngDataCheck::Read(uint8_t* ABuffer, int32_t ACount) {
  if (FDamaged || !FState) return -1;
  const int32_t got = InflateIdatRow(*FState, ABuffer, ACount, FEndPosition, FCrc);
  if (got < 0) FDamaged = true;
  return got;
}

void TPngDataCheck::FinishRows() {
  auto fail = [](const char16_t* AWhat) { throw EInvalidGraphic(String(u"Invalid PNG image: ") + AWhat); };
  if (FDamaged || !FState) fail(u"the image data is damaged");
  TIdatInflateState& state = *FState;
  z_stream& z = state.Zlib;
  // As the decoder does once it has the rows, when the stream did not end with them: one
  // more piece of input if zlib has none (the next chunk's when this one is used up), and
  // inflating on for as long as that gives bytes. Damage there, or the stream's end, only
  // stops it. A stream that goes on giving bytes is cut short rather than inflated without end.
  constexpr uint64_t kMaxExtra = 1 << 20;
  uint8_t scratch[1024];
  uint64_t extra = 0;
  while (!state.Ended) {
    if (z.avail_in == 0) {
      while (state.Position == FEndPosition)
        if (!NextIdatChunk(state, FEndPosition, FCrc)) fail(u"not enough image data");
      if (ReadIdatInput(state, FEndPosition, FCrc) == 0) fail(u"the data is truncated");
    }
    z.next_out = scratch;
    z.avail_out = sizeof(scratch);
    const int result = inflate(&z, Z_NO_FLUSH);
    extra += sizeof(scratch) - z.avail_out;
    if (result != Z_OK || extra == 0 || extra > kMaxExtra) break;
  }
  // The rest of the chunk it stopped in, and its CRC.
  while (state.Position < FEndPosition) {
    z.avail_in = 0;
    if (ReadIdatInput(state, FEndPosition, FCrc) == 0) fail(u"the data is truncated");
  }
  uint8_t stored[4];
  if (state.Stream->Read(stored, 4) != 4) fail(u"the data is truncated");
  if (Be32(stored) != FCrc) fail(u"CRC error");
}
