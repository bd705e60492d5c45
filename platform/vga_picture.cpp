// The picture a VGA makes of the text screen: 720 x 400 pixels from video memory, the loaded
// glyphs, the palette registers, the DAC and the mouse driver's software pointer.
#include "platform/vga_picture.h"

#include "platform/machine.h"

namespace magazin {

Rgb ColourOf(const Machine& machine, int index) {
  const DacColour& entry = machine.dac.Entry(machine.bios.PaletteRegister(index & 15));
  return {EightBits(entry.red), EightBits(entry.green), EightBits(entry.blue)};
}

void RenderPicture(const Machine& machine, Picture& picture) {
  const BiosVideo& bios = machine.bios;
  const int height = bios.CharHeight();
  const int rows = bios.Rows();
  std::array<Rgb, 16> colours;
  for (int n = 0; n < 16; ++n) colours[n] = ColourOf(machine, n);
  const DacColour& border_entry = machine.dac.Entry(bios.Border());
  const Rgb border{EightBits(border_entry.red), EightBits(border_entry.green), EightBits(border_entry.blue)};

  const MouseDriver& mouse = machine.mouse;
  const int pointer_row = mouse.PointerShown() ? mouse.Y() / DriverUnitsPerCell : -1;
  const int pointer_column = mouse.X() / DriverUnitsPerCell;

  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      std::uint16_t word = machine.video.ReadWord(CellOffset(row + 1, column + 1));
      if (row == pointer_row && column == pointer_column) word = (word & mouse.ScreenMask()) ^ mouse.PointerMask();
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
