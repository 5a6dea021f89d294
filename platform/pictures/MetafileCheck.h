#pragma once
// Whether GDI may play a metafile: GDI follows the counts, offsets and object indices
// inside the records, so every one of them must stay inside its record and every
// embedded bitmap must be as large as its header says (and within the bitmap bound).
// Record types the checks do not know are ignored by GDI and pass.
#include <cstdint>
#include <span>

// An enhanced metafile (EMF), from its header record to its end record.
bool IsPlayableEmf(std::span<const uint8_t> emf);
// The records of a Windows metafile (after the placeable header), from the metafile
// header to the end record.
bool IsPlayableWmf(std::span<const uint8_t> wmf);
