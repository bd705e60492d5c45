// The picture a VGA makes of the text screen: 720 x 400 pixels from video memory, the loaded
// glyphs, the palette registers, the DAC and the mouse driver's software pointer.
#include "platform/vga_picture.h"

#include <algorithm>
#include <array>

#include "platform/machine.h"

namespace magazin {

Rgb ColourOf(const Machine& machine, int index) {
  const DacColour& entry = machine.dac.Entry(machine.bios.PaletteRegister(index & 15));
  return {EightBits(entry.red), EightBits(entry.green), EightBits(entry.blue)};
}

Rgb BorderColour(const Machine& machine) {
  const DacColour& entry = machine.dac.Entry(machine.bios.Border());
  return {EightBits(entry.red), EightBits(entry.green), EightBits(entry.blue)};
}

std::uint16_t ShownCellWord(const Machine& machine, int row, int column) {
  const std::uint16_t word = machine.video.ReadWord(CellOffset(row, column));
  const MouseDriver& mouse = machine.mouse;
  // The pointer stands in the cell its position falls in, 8 driver units to a cell each way.
  const bool under_pointer = mouse.PointerShown() && mouse.Y() / DriverUnitsPerCell == row - 1 &&
                             mouse.X() / DriverUnitsPerCell == column - 1;
  if (!under_pointer) return word;
  return static_cast<std::uint16_t>((word & mouse.ScreenMask()) ^ mouse.PointerMask());
}

namespace {

using Colours = std::array<Rgb, 16>;

Colours ColoursOf(const Machine& machine) {
  Colours colours;
  for (int n = 0; n < 16; ++n) colours[static_cast<std::size_t>(n)] = ColourOf(machine, n);
  return colours;
}

// One row's cells from first_column to last_column, both counted from 0.
void DrawCells(const Machine& machine, const Colours& colours, Picture& picture, int row, int first_column,
               int last_column) {
  const BiosVideo& bios = machine.bios;
  const int height = bios.CharHeight();
  for (int column = first_column; column <= last_column; ++column) {
    const std::uint16_t word = ShownCellWord(machine, row + 1, column + 1);
    const int code = word & 0xFF;
    const int attribute = word >> 8;
    // Picked by the glyph's bit rather than branched on: the bits follow no pattern a processor
    // could guess.
    const Rgb shown[2] = {colours[static_cast<std::size_t>((attribute >> 4) & 7)],
                          colours[static_cast<std::size_t>(attribute & 15)]};
    const int ninth_bit = code >= 0xC0 && code <= 0xDF ? 1 : 0;
    for (int line = 0; line < height; ++line) {
      const int bits = bios.Font()[static_cast<std::size_t>(code * FontStride + line)];
      Rgb* out = &picture.pixels[static_cast<std::size_t>(row * height + line) * PictureWidth +
                                 static_cast<std::size_t>(column * CellWidth)];
      for (int x = 0; x < 8; ++x) out[x] = shown[(bits >> (7 - x)) & 1];
      out[8] = shown[bits & ninth_bit];
    }
  }
}

}  // namespace

void RenderPicture(const Machine& machine, Picture& picture) {
  const BiosVideo& bios = machine.bios;
  const int height = bios.CharHeight();
  const int rows = bios.Rows();
  const Colours colours = ColoursOf(machine);
  const Rgb border = BorderColour(machine);

  for (int row = 0; row < rows; ++row) DrawCells(machine, colours, picture, row, 0, ScreenColumns - 1);
  for (int y = rows * height; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) picture.pixels[static_cast<std::size_t>(y) * PictureWidth + x] = border;
  }
}

void RenderCells(const Machine& machine, Picture& picture, int row, int first_column, int last_column) {
  if (row < 1 || row > machine.bios.Rows()) return;
  first_column = std::max(first_column, 1);
  last_column = std::min(last_column, ScreenColumns);
  if (first_column > last_column) return;
  DrawCells(machine, ColoursOf(machine), picture, row - 1, first_column - 1, last_column - 1);
}

}  // namespace magazin
