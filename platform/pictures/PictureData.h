#pragma once
// Helpers shared by the picture classes: the file's bytes and the size bound that
// every decoder checks before it allocates pixels.
#include <cstdint>
#include <vector>

class TStream;

// The bytes from the stream's position to its end. Raises EReadError when the stream
// gives fewer, EOutOfResources beyond kMaxPictureFileSize.
std::vector<uint8_t> ReadPictureBytes(TStream& stream);

// Raises EInvalidGraphic unless both sides are above 0, and EOutOfResources when the
// picture would have more pixels than a bitmap may hold.
void CheckPictureSize(int64_t width, int64_t height);

inline constexpr int64_t kMaxPictureFileSize = int64_t(1) << 30;
