// What the emulated BIOS holds as its own 8 x 16 glyphs.
#include "session/rom_font.h"

#include "program/display/glyph_image.h"

namespace magazin {

RomFont MakeRomFont() {
  RomFont font{};
  for (int code = 0; code < GlyphCount; ++code) {
    for (int row = 0; row < GlyphHeight; ++row) font[code * 16 + 1 + row] = GlyphImage[code * GlyphHeight + row];
  }
  return font;
}

}  // namespace magazin
