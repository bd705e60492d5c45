// The picture a VGA makes of the text screen: 720 x 400 pixels from video memory, the loaded
// glyphs, the palette registers, the DAC and the mouse driver's software pointer.
#include "platform/vga_picture.h"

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

void RenderPicture(const Machine& machine, Picture& picture) {
  const BiosVideo& bios = machine.bios;
  const int height = bios.CharHeight();
  const int rows = bios.Rows();
  std::array<Rgb, 16> colours;
  for (int n = 0; n < 16; ++n) colours[n] = ColourOf(machine, n);
  const Rgb border = BorderColour(machine);

  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const std::uint16_t word = ShownCellWord(machine, row + 1, column + 1);
      const int code = word & 0xFF;
      const int attribute = word >> 8;
      const Rgb foreground = colours[attribute & 15];
      const Rgb background = colours[(attribute >> 4) & 7];
      const bool repeats_eighth = code >= 0xC0 && code <= 0xDF;
      for (int line = 0; line < height; ++line) {
        const std::uint8_t bits = bios.Font()[code * FontStride + line];
        Rgb* out = &picture.pixels[static_cast<std::size_t>(row * height + line) * PictureWidth + column * CellWidth];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
        out[8] = repeats_eighth && (bits & 1) ? foreground : background;
      }
    }
  }
  for (int y = rows * height; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) picture.pixels[static_cast<std::size_t>(y) * PictureWidth + x] = border;
  }
}

}  // namespace magazin
