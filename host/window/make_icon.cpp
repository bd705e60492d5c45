// Draws the window's desktop icon from the program's own glyphs: the close symbol of the title
// bar in its colours, and the mouse pointer over it. The build runs it with the icon's size in
// pixels, 64 or 128, and the PNG file to write.
#include <png.h>

#include <cstdlib>
#include <cstdint>
#include <iostream>
#include <vector>

#include "program/core/look.h"
#include "program/display/glyph_image.h"
#include "platform/vga_picture.h"

namespace {

using magazin::EightBits;
using magazin::GlyphHeight;
using magazin::GlyphImage;

constexpr int MaxIconSize = 128;

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

namespace glyph = magazin::glyph;
namespace look = magazin::look;

// The colour that colour index n shows, as the program sets the DAC.
constexpr Rgba Opaque(int index) {
  const look::DacSetting setting = look::DacSettingOf(index);
  return {EightBits(setting.red), EightBits(setting.green), EightBits(setting.blue), 255};
}
// The title bar's foreground and background, and the pointer's foreground.
constexpr Rgba TitleText = Opaque(look::TitleBarAttribute & 15);
constexpr Rgba TitleBar = Opaque(look::TitleBarAttribute >> 4);
constexpr Rgba Pointer = Opaque((look::PointerCursorMask >> 8) & 15);
constexpr Rgba Outline{0, 0, 0, 255};

bool GlyphPixel(int code, int row, int column) {
  if (column == 8) {
    // The VGA's ninth column: the eighth repeated for the line-drawing codes C0h-DFh.
    return code >= 0xC0 && code <= 0xDF && GlyphPixel(code, row, 7);
  }
  return (GlyphImage[code * GlyphHeight + row] >> (7 - column)) & 1;
}

class Icon {
 public:
  explicit Icon(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size)) {}

  void Set(int x, int y, Rgba colour) {
    if (x >= 0 && y >= 0 && x < size_ && y < size_) pixels_[static_cast<std::size_t>(y * size_ + x)] = colour;
  }
  // The first `columns` pixel columns of a glyph cell of 9 x 14, each pixel a square of `scale`;
  // clear pixels in `background` unless it is fully transparent.
  void Glyph(int code, int left, int top, int scale, Rgba foreground, Rgba background, int columns = 9) {
    for (int row = 0; row < GlyphHeight; ++row) {
      for (int column = 0; column < columns; ++column) {
        Rgba colour = GlyphPixel(code, row, column) ? foreground : background;
        if (colour.alpha == 0) continue;
        Square(left + column * scale, top + row * scale, scale, colour);
      }
    }
  }
  // The glyph's set pixels grown by one icon pixel all round, for a dark edge under it.
  void GlyphOutline(int code, int left, int top, int scale) {
    for (int row = 0; row < GlyphHeight; ++row) {
      for (int column = 0; column < 9; ++column) {
        if (GlyphPixel(code, row, column)) Square(left + column * scale - 1, top + row * scale - 1, scale + 2, Outline);
      }
    }
  }
  bool Write(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size_);
    image.height = static_cast<png_uint_32>(size_);
    image.format = PNG_FORMAT_RGBA;
    static_assert(sizeof(Rgba) == 4);
    return png_image_write_to_file(&image, path, 0, pixels_.data(), 0, nullptr) != 0;
  }

 private:
  void Square(int x, int y, int size, Rgba colour) {
    for (int dy = 0; dy < size; ++dy) {
      for (int dx = 0; dx < size; ++dx) Set(x + dx, y + dy, colour);
    }
  }
  int size_;
  std::vector<Rgba> pixels_;
};

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size != 64 && size != MaxIconSize) {
    std::cerr << "Aufruf: magazin-icon 64|128 DATEI.png\n";
    return 2;
  }
  Icon icon(size);
  // The close symbol is a box of 16 x 14 pixels: the left cell whole, with the ninth column
  // the VGA adds, and the right one up to its border. Shown 3 or 7 times, in the middle.
  const int scale = size == MaxIconSize ? 7 : 3;
  const int left = (size - 16 * scale) / 2, top = (size - 14 * scale) / 2;
  icon.Glyph(glyph::CloseLeft, left, top, scale, TitleText, TitleBar);
  icon.Glyph(glyph::CloseRight, left + 9 * scale, top, scale, TitleText, TitleBar, 7);
  // The pointer at about half that scale, the tip of its arrow (row 4, column 1 of the glyph)
  // on the cross, clear of the box.
  const int pointer_scale = size == MaxIconSize ? 4 : 2;
  const int pointer_left = left + 8 * scale - pointer_scale, pointer_top = top + 6 * scale - 4 * pointer_scale;
  icon.GlyphOutline(glyph::Pointer, pointer_left, pointer_top, pointer_scale);
  icon.Glyph(glyph::Pointer, pointer_left, pointer_top, pointer_scale, Pointer, Rgba{});
  if (!icon.Write(argv[2])) {
    std::cerr << "magazin-icon: Die Datei " << argv[2] << " kann nicht geschrieben werden.\n";
    return 1;
  }
  return 0;
}
