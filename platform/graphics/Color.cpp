/*
 * Resolves a colour for drawing: non-negative values pass unchanged, and system colours are looked
 * up by their low byte with GetSysColor on Windows or in a fixed table elsewhere.
 */
#include "platform/graphics/Color.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifndef _WIN32
// A fixed desktop scheme (the common Windows default), for builds without a desktop.
constexpr TColor kClassicSysColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,  // 0..7
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,  // 8..15
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,  // 16..23
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,            // 24..30
};
#endif

}  // namespace

TColor ColorToRGB(TColor color) {
  if (color >= 0) return color;
  // clBtnFace, 0x8000000F, gives index 15.
  int index = static_cast<int>(static_cast<uint32_t>(color) & 0xFF);
#ifdef _WIN32
  return static_cast<TColor>(GetSysColor(index) & 0xFFFFFF);
#else
  constexpr int count = sizeof(kClassicSysColors) / sizeof(kClassicSysColors[0]);
  // Indices past the table give black.
  return index < count ? kClassicSysColors[index] : clBlack;
#endif
}
