#pragma once
// The largest block the program hands the clipboard. Wine passes each block to its server
// in one write, and one write on Linux moves at most INT_MAX rounded down to a 4 KiB page:
// a larger block ends the process inside the call, with nothing to catch. So every block
// is measured against this bound before the clipboard is opened or emptied.
#include <cstdint>

#include "platform/base/Exception.h"

KP_DECLARE_EXCEPTION(EClipboardException, Exception)

// What one write moves at most.
inline constexpr int64_t kSingleWriteLimit = 0x7FFFF000;
// Kept free below it: the request around the data, and pages of up to 64 KiB.
inline constexpr int64_t kSingleWriteMargin = 64 * 1024;
inline constexpr int64_t kMaxClipboardBlockBytes = kSingleWriteLimit - kSingleWriteMargin;

// The block of a Unicode text of ALength units: the units and the terminator.
constexpr int64_t ClipboardTextBytes(int64_t ALength) { return (ALength + 1) * 2; }
// The longest text that fits in one block.
inline constexpr int64_t kMaxClipboardTextLength = kMaxClipboardBlockBytes / 2 - 1;

// Raises EClipboardException when a block of ABytes would pass the bound.
void CheckClipboardBlock(int64_t ABytes);
