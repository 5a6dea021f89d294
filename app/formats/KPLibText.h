#pragma once
// The portable rules of the program's helpers: path tests by text, accelerator groups,
// the WM_DROPFILES block and the content kind of a stream.
#include <cstdint>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/base/String.h"

// True when the path's first ':' is its last character ("C:" yes, "C:\" no, "" no).
bool IsDriveRoot(StringView path);

// Removes the four characters of the first "(&X)" group; other texts stay.
void DeleteAccelSuffix(String& text);

// The extension with its dot (after the last '.' past the last '\', '/' or ':'); empty
// when there is none.
String ExtractFileExt(StringView path);
// The folder part without its final separator (a root keeps it: "C:\").
String ExtractFileDir(StringView path);

// The DROPFILES block of one file name: 20-byte header (names at 20, wide), the name in
// UTF-16LE, two zero units.
std::vector<uint8_t> BuildDropFilesBlock(StringView fileName);

// The content kind of a stream: 0 empty or unknown binary, 10..16 a character set (11
// when none fits), 100..110 an image format.
int DetectFileType(TStream& stream);
// The ranges of content kinds shown as text and as an image.
inline bool IsTextKind(int kind) { return kind >= 10 && kind <= 16; }
inline bool IsImageKind(int kind) { return kind >= 100 && kind <= 110; }
