// INT 10h video BIOS of a VGA in text mode: mode 3, palette registers, border, font load, cursor.
#include "platform/bios_video.h"

#include <algorithm>

#include "platform/dac.h"
#include "platform/video_memory.h"

namespace magazin {

namespace {

// Palette registers as mode 3 loads them on a VGA: EGA colours, with brown at 14h and the bright
// colours at 38h-3Fh.
constexpr std::array<std::uint8_t, 16> Mode3Palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                       0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace

BiosVideo::BiosVideo(VideoMemory& video, Dac& dac, const RomFont& rom_font)
    : video_(video), dac_(dac), rom_font_(rom_font) {
  SetMode3();
}

void BiosVideo::SetMode3() {
  mode_ = 3;
  rows_ = 25;
  char_height_ = 16;
  palette_ = Mode3Palette;
  border_ = 0;
  font_.fill(0);
  for (int code = 0; code < 256; ++code) {
    std::copy_n(rom_font_.begin() + code * 16, 16, font_.begin() + code * FontStride);
  }
  dac_.LoadMode3Defaults();
  cursor_start_ = 0x0D;
  cursor_end_ = 0x0E;
  cursor_row_ = 0;
  cursor_column_ = 0;
  // The whole 4480 bytes, not only the 25 rows shown, so nothing of a taller screen lingers.
  video_.Fill(0x0720);
  ++changes_;
}

void BiosVideo::SetPaletteRegister(int index, std::uint8_t value) {
  palette_[index & 15] = value & 0x3F;
  ++changes_;
}

void BiosVideo::LoadUserGlyphs(std::span<const std::uint8_t> table, int bytes_per_glyph, int block,
                               int count, int first) {
  if (bytes_per_glyph < 1 || bytes_per_glyph > FontStride || block != 0) return;
  for (int i = 0; i < count && first + i < 256; ++i) {
    std::size_t source = static_cast<std::size_t>(i) * static_cast<std::size_t>(bytes_per_glyph);
    if (source + static_cast<std::size_t>(bytes_per_glyph) > table.size()) break;
    std::uint8_t* glyph = font_.data() + (first + i) * FontStride;
    std::fill_n(glyph, FontStride, std::uint8_t{0});
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(source), bytes_per_glyph, glyph);
  }
  char_height_ = bytes_per_glyph;
  rows_ = ScanLines / char_height_;
  ++changes_;
}

void BiosVideo::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
  ++changes_;
}

void BiosVideo::SetCursorPosition(int row, int column) {
  cursor_row_ = std::clamp(row, 0, ScreenRows - 1);
  cursor_column_ = std::clamp(column, 0, ScreenColumns - 1);
  ++changes_;
}

}  // namespace magazin
