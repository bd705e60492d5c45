// The terminal's colour numbers for the PC's colours: the nearest of the 256-colour cube and grey
// ramp, and the nearest of the 16 standard colours.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga_picture.h"

namespace magazin {

// The ANSI number of a PC colour: the PC has blue in bit 0 and red in bit 2, ANSI the other
// way round; bit 3 (bright) stays.
constexpr int AnsiColour(int pc_colour) {
  return (pc_colour & 8) | (pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2;
}

// The 256-colour index nearest to a colour, from the cube and the grey ramp only: terminals
// change indices 0-15 with their themes.
std::uint8_t Nearest256(Rgb colour);
Rgb Colour256(std::uint8_t index);  // what index 16-255 shows in xterm's table

// The 16 colours of a VGA card's default palette in text mode, in PC order (0 black, 1 blue, ...,
// 6 brown, ..., 15 white): what a terminal's 16 colours stand for.
inline constexpr std::array<Rgb, 16> StandardColours{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// A colour in CIE L*a*b* (D65 white), from sRGB.
struct Lab {
  double lightness = 0, a = 0, b = 0;
};
Lab LabOf(Rgb colour);

// How different two colours look: the CIEDE2000 colour difference. Unlike distances in RGB it
// keeps a colour's hue, so a muted blue stays blue and a pale rose stays red rather than grey.
double ColourDifference(const Lab& first, const Lab& second);

// The PC number (0-15) of the standard colour that looks most like `colour`.
int NearestStandardColour(Rgb colour);

// A screen's 16 colours on a terminal with only the first eight standard colours (PC numbers 0-7).
// Each background colour (0-7) takes the nearest of the eight that no background of another
// colour took, those nearest to one first: the title bar and the selection stay apart from the
// list's background. Each foreground on each background takes the nearest of all sixteen (the
// bright ones shown in bold) whose colour of the eight differs from that background's, unless
// the two colours are the same: no text vanishes, and what was hidden stays hidden.
struct EightColours {
  std::array<int, 8> background{};                  // 0-7
  std::array<std::array<int, 16>, 8> foreground{};  // [background][foreground], 0-15
};
EightColours EightColourRendition(const std::array<Rgb, 16>& colours);
// The PC number (0-7) of the first eight standard colours' that looks most like `colour`.
int NearestOfEight(Rgb colour);

}  // namespace magazin
