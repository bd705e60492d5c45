// The picture a VGA makes of the text screen: 720 x 400 pixels from video memory, the loaded
// glyphs, the palette registers, the DAC and the mouse driver's software pointer.
#pragma once

#include <cstdint>
#include <vector>

namespace magazin {

class Machine;

inline constexpr int PictureWidth = 720;   // 80 cells of 9 pixels
inline constexpr int PictureHeight = 400;  // the scan lines of mode 3
inline constexpr int CellWidth = 9;

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct Picture {
  std::vector<Rgb> pixels = std::vector<Rgb>(PictureWidth * PictureHeight);  // row by row
  const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * PictureWidth + x]; }
};

// A 6-bit DAC component as 8 bits: round(v * 255 / 63).
constexpr std::uint8_t EightBits(std::uint8_t six_bits) {
  return static_cast<std::uint8_t>((six_bits * 255 + 31) / 63);
}

// The colour that colour index n of an attribute shows: DAC entry (palette register n).
Rgb ColourOf(const Machine& machine, int index);
// The border's colour: the DAC entry the border register names.
Rgb BorderColour(const Machine& machine);

// The word the cell at (row, column), counted from 1, shows: its character and attribute in
// video memory, with the mouse driver's software pointer laid over them while it is shown
// there.
std::uint16_t ShownCellWord(const Machine& machine, int row, int column);

// Draws the whole picture. Rows of `CharHeight()` lines fill the screen from the top; the scan
// lines below the last whole row show the border colour. The ninth pixel column of a cell
// repeats the glyph's eighth for codes C0h-DFh and shows the background for all others. Bit 7
// of an attribute is the blink bit, so backgrounds are 0-7; the picture shows the foreground as
// it is while blinking is on. No text cursor is drawn.
void RenderPicture(const Machine& machine, Picture& picture);

// Draws the cells of one row (counted from 1) from first_column to last_column into a picture
// drawn before, with the same pixels RenderPicture gives them. Only those cells' pixels are
// touched, so the rest must already show the machine's glyphs, colours and character height.
void RenderCells(const Machine& machine, Picture& picture, int row, int first_column, int last_column);

}  // namespace magazin
