/*
 * Raises EClipboardException, naming both sizes, when a block passes kMaxClipboardBlockBytes. A
 * block of exactly that size passes.
 */
#include "platform/base/ClipboardBound.h"

#include "platform/base/Format.h"

void CheckClipboardBlock(int64_t ABytes) {
  if (ABytes > kMaxClipboardBlockBytes)
    throw EClipboardException(Format(u"Too large for the clipboard: %d bytes (at most %d)",
                                     {ABytes, kMaxClipboardBlockBytes}));
}
