#pragma once
// The file lists one window receives from another, once their messages are put together
// (app/formats/PeerChunks): the payload's frame is checked whole against the bytes before
// any list is handed out, so a payload that is cut short or lies about its sizes makes no
// tab at all. Portable.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/formats/FileListStream.h"

// The bytes of each list of the payload (views into it), in order. The list count,
// every list's size (at least a list header: kFileListHeaderSize) and the end of the
// last list are checked first; a fault anywhere raises EReadError and gives nothing.
std::vector<std::span<const uint8_t>> SplitPeerPayload(std::span<const uint8_t> APayload);
