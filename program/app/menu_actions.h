// What the menu does with one key read and one mouse poll, apart from its loop.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace magazin {

struct Program;

void MenuKey(Program& program, const KeyRead& key);
// With the button word and pointer cell (MouseRow, MouseColumn) of the same poll.
void MenuMouse(Program& program, std::uint16_t buttons);

}  // namespace magazin
