// The program's thin layer over the INT 33h mouse driver, in text cells counted from 1.
#pragma once

#include <cstdint>

namespace magazin {

struct Program;

// The software text pointer: the cell under it keeps the background (bits 4-6) and shows
// character 23, the pointer glyph, in foreground 13.
inline constexpr std::uint16_t PointerScreenMask = 0x7000;
inline constexpr std::uint16_t PointerCursorMask = 13 * 256 + 23;

void MouseInit(Program& program);
void MouseShow(Program& program);
void MouseHide(Program& program);
// The button word of this poll (0 without a driver); sets MouseRow and MouseColumn.
std::uint16_t MouseState(Program& program);
void MouseWaitRelease(Program& program);

}  // namespace magazin
