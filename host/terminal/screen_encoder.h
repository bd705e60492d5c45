// The reader's screen as terminal output: the previous frame and the new one in, the bytes that
// turn the one into the other out. No file descriptor: what it writes is only returned.
#pragma once

#include <cstdint>
#include <string>

#include "host/terminal/screen_frame.h"

namespace magazin {

enum class ColourDepth {
  Direct,      // 24-bit colour, each DAC colour exact
  Indexed256,  // the nearest of the 6 x 6 x 6 cube and the grey ramp (indices 16-255)
  Basic16,     // the 16 ANSI colours
  Mono,        // no colour: the selection bar in reverse video, missing articles underlined
};

struct TerminalCaps {
  ColourDepth colours = ColourDepth::Indexed256;
  bool utf8 = true;                  // the locale is UTF-8: glyph stand-ins in Unicode, else ASCII
  bool synchronized_output = false;  // the terminal confirmed mode 2026
  bool linux_console = false;        // TERM=linux: with 16 colours its palette is loaded
  bool operator==(const TerminalCaps&) const = default;
};

// The bytes that make the terminal show `next`. With no previous frame, or one of another
// terminal size, the whole terminal is drawn; otherwise only cells that look different, each run
// of them positioned explicitly, with colour codes only where the colour changes.
std::string EncodeFrame(const ScreenFrame* previous, const ScreenFrame& next, const TerminalCaps& caps);

// The notice shown instead of the screen while the terminal is smaller than 80 x 28.
std::string EncodeTooSmall(int columns, int rows, const TerminalCaps& caps);

// The ANSI number of a PC colour: the PC has blue in bit 0 and red in bit 2, ANSI the other
// way round; bit 3 (bright) stays.
constexpr int AnsiColour(int pc_colour) {
  return (pc_colour & 8) | (pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2;
}

// The 256-colour index nearest to a colour, from the cube and the grey ramp only: terminals
// change indices 0-15 with their themes.
std::uint8_t Nearest256(Rgb colour);
Rgb Colour256(std::uint8_t index);  // what index 16-255 shows in xterm's table

}  // namespace magazin
