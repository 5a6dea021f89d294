#pragma once
// What the version dialog works out from text: the link colour of the browser's
// "Anchor Color" value and the version text of a library's packed version number.
#include <cstdint>

#include "platform/base/String.h"

// "red,green,blue" in decimal as a blue-green-red colour value. A missing part or one
// that is no number takes its default (0, 0, 255); each part is held to 0..255, so that
// no part spills into its neighbour and the value never turns into a system colour.
uint32_t LinkColorFromText(StringView text);

// A packed version number major * 1000000 + minor * 1000 + patch as "major.minor.patch".
String PackedVersionText(int64_t number);
