#pragma once
// The decoded text of a file and its source lines, as the text view keeps them: one
// UTF-16 buffer and the offset where each line starts (no object per line), so a file
// costs little more than its decoded characters.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"

// The longest text held, in UTF-16 units; every position fits a 32-bit coordinate.
inline constexpr int32_t kQdMaxTextLength = INT32_MAX - 16;

// Gives back spare capacity when more than a quarter of it is unused.
template <class TContainer>
void TrimCapacity(TContainer& AContainer) {
  if (AContainer.capacity() - AContainer.size() > AContainer.capacity() / 4) AContainer.shrink_to_fit();
}

// Leaves the elements a container grows by unset, for units about to be written: growing
// costs no pass over them, and their pages are first touched by the threads that fill them.
template <class T>
struct TQdUninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TQdUninitAllocator<U>;
  };
  TQdUninitAllocator() = default;
  template <class U>
  TQdUninitAllocator(const TQdUninitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* AAt) noexcept {
    ::new (static_cast<void*>(AAt)) U;
  }
  template <class U, class... TArgs>
  void construct(U* AAt, TArgs&&... AArgs) {
    ::new (static_cast<void*>(AAt)) U(std::forward<TArgs>(AArgs)...);
  }
};

class TQdTextSource {
 public:
  // Bytes read and decoded per step by the calling thread alone.
  static constexpr int32_t kDefaultChunkSize = 1 << 18;
  // From this size on a load decodes on the shared worker pool: below it, waking the
  // workers would cost about what they save.
  static constexpr int64_t kParallelLoadSize = int64_t{4} << 20;

  // Reads the whole stream from its start and decodes it in the character set: only that
  // encoding's own byte-order mark is skipped, the text ends at its first NUL, and lines
  // end at CR, LF or CR LF (LF CR is two breaks); a break at the very end adds no empty
  // line. Bad bytes never raise; what the stream raises passes on, and a text longer than
  // kQdMaxTextLength raises EOutOfResources. On any exception the text is left empty.
  void LoadFromStream(TStream& AStream, TQdCharacterSet ACharacterSet);
  // The same, reading chunks of AChunkSize bytes, AParts of them per step, whose bytes
  // are cut at character boundaries into AParts pieces decoded at once on the shared
  // worker pool (1: decoded on the calling thread alone). The text is the same for any
  // sizes: they only change the speed and the memory in use meanwhile.
  void LoadFromStream(TStream& AStream, TQdCharacterSet ACharacterSet, int32_t AChunkSize, int AParts = 1);
  void Clear();

  // The pieces each step of a load of ASize bytes is decoded in: 1 for small texts, which
  // then never wake the worker pool, and for ISO-2022-JP, whose shift states run through
  // the whole text.
  static int LoadParts(int64_t ASize, TQdCharacterSet ACharacterSet);

  int LineCount() const { return static_cast<int>(FLineStarts.size()) - 1; }
  // The characters of a line, without its break; EListError outside 0..LineCount - 1.
  StringView Line(int AIndex) const;
  int LineLength(int AIndex) const { return static_cast<int>(Line(AIndex).size()); }
  // All units of the text, line breaks included.
  int32_t TextLength() const { return static_cast<int32_t>(FText.size()); }

 private:
  using TUnits = std::vector<char16_t, TQdUninitAllocator<char16_t>>;
  struct TDecodeState;

  void DecodeStream(TStream& AStream, TQdCharacterSet ACharacterSet, int32_t AChunkSize, int AParts);
  // Decodes ACount bytes that end at a character boundary into the state's pieces.
  static void DecodePieces(TDecodeState& AState, const uint8_t* ABytes, size_t ACount);
  // Appends the pieces to the text and records their lines; false when a NUL ended the text.
  bool TakePieces(TDecodeState& AState);
  // Makes room for AUnits more units in FText, for the whole text at AUnitsPerByte when it
  // has to move; true then.
  bool MakeRoom(size_t AUnits, double AUnitsPerByte, const TDecodeState& AState);
  // Records the line starts in FText from AFrom on; cuts the text at a NUL (false then).
  bool ScanLines(size_t AFrom);

  TUnits FText;
  // Where each line starts in FText, then the text's length (a break at the very end
  // leaves its start as that last entry).
  std::vector<int32_t> FLineStarts{0};
};
