// What the emulated BIOS holds as its own 8 x 16 glyphs.
#pragma once

#include "platform/bios_video.h"

namespace magazin {

// The program's glyphs, each centred in 16 lines: the standard text mode after the program ends
// shows them, as no other font is ours to ship.
RomFont MakeRomFont();

}  // namespace magazin
