#pragma once
// The hex view's search and copy over a stream: the bytes a search text stands for, the
// search itself in blocks far larger than the rows painting reads (each block is searched
// with the pattern's length less one bytes of the block before, so a match across a block
// boundary is found), and the hex text of a range of bytes.
#include <cstdint>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "platform/base/ClipboardBound.h"
#include "platform/base/Encoding.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"

// Bytes read per step of a search: few system reads, and a block the processor's cache
// still holds when it is searched.
inline constexpr int32_t kQdSearchBlockSize = 1 << 20;
// A copy takes at most this many bytes: its longest text ("$", two addresses of 16 digits,
// "..", CR LF, three characters a byte less the last blank, CR LF) fits in one clipboard
// block.
inline constexpr int64_t kQdMaxCopyBytes = (kMaxClipboardTextLength - (1 + 16 + 2 + 16 + 2 - 1 + 2)) / 3;

// A hex search text: blanks and ideographic spaces are left out and every two characters
// make one byte. Empty (nothing to search) when the length is odd or a pair is not two
// hexadecimal digits.
TBytes ParseHexPattern(StringView AText);

// A text search: the text in the character set's bytes, without byte-order mark. Empty
// when some character cannot be written in that set: a look-alike or a "?" would find
// bytes that are not the text.
TBytes EncodeTextPattern(StringView AText, TQdCharacterSet ACharacterSet);

// The first match starting at or after AStart and ending within ASize, or -1. ASize is the
// size the data had when it was opened; a stream that now ends earlier simply has no bytes
// there, and bytes that it has gained since are not searched. ABlockSize: bytes per read.
int64_t SearchForward(TStream& AStream, int64_t ASize, int64_t AStart, TByteSpan APattern,
                      int32_t ABlockSize = kQdSearchBlockSize);
// The match with the highest start below AStart that ends within ASize, or -1.
int64_t SearchBackward(TStream& AStream, int64_t ASize, int64_t AStart, TByteSpan APattern,
                       int32_t ABlockSize = kQdSearchBlockSize);

// How many of the bytes AFirst..ALast a copy takes: at most kQdMaxCopyBytes, 0 when the
// range is empty.
int64_t HexCopyByteCount(int64_t AFirst, int64_t ALast);
// The length in characters of HexCopyText's text of AFirst..ALast when the stream delivers
// every byte of it.
int64_t HexCopyTextLength(int64_t AFirst, int64_t ALast);

// The clipboard text of the bytes AFirst..ALast (at most kQdMaxCopyBytes of them): the line
// "$first..last" in upper-case hex of at least two digits, then the bytes as hex pairs
// with single blanks between them, each line ending in CR LF. Only what the stream still
// delivers is copied, and the first line names it; empty when nothing can be read.
String HexCopyText(TStream& AStream, int64_t AFirst, int64_t ALast);
