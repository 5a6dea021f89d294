#pragma once
// The decoded text of a file and its source lines, as the text view keeps them: one
// UTF-16 buffer and the offset where each line starts (no object per line), so a file
// costs little more than its decoded characters.
#include <cstdint>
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

class TQdTextSource {
 public:
  // Bytes read and decoded per step.
  static constexpr int32_t kDefaultChunkSize = 1 << 18;

  // Reads the whole stream from its start and decodes it in the character set: only that
  // encoding's own byte-order mark is skipped, the text ends at its first NUL, and lines
  // end at CR, LF or CR LF (LF CR is two breaks); a break at the very end adds no empty
  // line. Bad bytes never raise; what the stream raises passes on, and a text longer than
  // kQdMaxTextLength raises EOutOfResources. On any exception the text is left empty.
  void LoadFromStream(TStream& AStream, TQdCharacterSet ACharacterSet,
                      int32_t AChunkSize = kDefaultChunkSize);
  void Clear();

  int LineCount() const { return static_cast<int>(FLineStarts.size()) - 1; }
  // The characters of a line, without its break; EListError outside 0..LineCount - 1.
  StringView Line(int AIndex) const;
  int LineLength(int AIndex) const { return static_cast<int>(Line(AIndex).size()); }
  // All units of the text, line breaks included.
  int32_t TextLength() const { return static_cast<int32_t>(FText.size()); }

 private:
  void DecodeStream(TStream& AStream, TQdCharacterSet ACharacterSet, int32_t AChunkSize);
  // Makes room for AUnits more units in FText.
  void MakeRoom(size_t AUnits, int64_t ADecodedBytes, int64_t ATotalBytes, int64_t AMaxUnits);
  // Records the line starts in FText from AFrom on; cuts the text at a NUL (false then).
  bool ScanLines(size_t AFrom);

  String FText;
  // Where each line starts in FText, then the text's length (a break at the very end
  // leaves its start as that last entry).
  std::vector<int32_t> FLineStarts{0};
};
