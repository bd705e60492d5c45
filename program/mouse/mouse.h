// The program's thin layer over the INT 33h mouse driver, in text cells counted from 1.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace magazin {

struct Program;

void MouseInit(Program& program);
void MouseShow(Program& program);
void MouseHide(Program& program);
// The button word of this poll (0 without a driver); sets MouseRow and MouseColumn.
std::uint16_t MouseState(Program& program);
void MouseWaitRelease(Program& program);

// What a wait for input brought: the key read (empty when none) and the button word of the same
// round's poll (0 when none).
struct WaitedInput {
  KeyRead key;
  std::uint16_t buttons = 0;
};
// The wait of the menu and the viewer: shows the pointer, waits for the buttons to be released,
// then reads a key and polls function 3, round after round, until either brings something, and
// hides the pointer. MouseRow and MouseColumn are those of the last poll.
WaitedInput WaitForInput(Program& program);

}  // namespace magazin
