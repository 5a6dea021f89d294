// libFuzzer target: the version block of an executable. Every query the version dialog
// makes either fails or answers from inside the block; nothing is read past it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/formats/VersionBlock.h"
#include "fuzz/FuzzCheck.h"
#include "platform/base/Exception.h"

namespace {

void CheckInside(std::span<const uint8_t> block, StringView path) {
  TVersionValue value;
  if (!VersionQueryValue(block, path, value)) return;
  const size_t bytes = value.Text ? size_t{value.Length} * 2 : value.Length;
  CHECK(value.Data >= block.data());
  CHECK(bytes <= static_cast<size_t>(block.data() + block.size() - value.Data));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // A copy of exactly the input's size: a read past it is caught.
  const std::vector<uint8_t> bytes(Data, Data + Size);
  const std::span<const uint8_t> block(bytes);
  CheckInside(block, u"\\");
  CheckInside(block, u"\\VarFileInfo\\Translation");
  CheckInside(block, u"\\StringFileInfo\\041104B0\\ProductVersion");
  try {
    const TQdVersionBlock info(bytes);
    for (int i = 0; i < info.GetTranslationCount() && i < 4; ++i) {
      const String translation = info.GetTranslationString(i);
      CHECK(translation.size() == 8);
      const String text = info.GetProductVersionText(i);
      CHECK(text.size() <= Size / 2);
      CheckInside(block, u"\\StringFileInfo\\" + translation + u"\\ProductVersion");
    }
    if (info.GetTranslationCount() == 0) CHECK(!info.GetProductVersionText(0).empty());
  } catch (const Exception&) {
    // A block whose fixed information cannot be read: the dialog shows the error.
  }
  return 0;
}
