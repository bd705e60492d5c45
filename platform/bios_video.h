// INT 10h video BIOS of a VGA in text mode: mode 3, palette registers, border, font load, cursor.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace magazin {

class VideoMemory;
class Dac;

// The character generator keeps 32 bytes a glyph, as the VGA's plane 2 does; only the first
// `CharHeight()` lines of each are shown.
inline constexpr int FontStride = 32;
using FontMemory = std::array<std::uint8_t, 256 * FontStride>;
// The BIOS's own 8 x 16 glyphs, which every mode 3 set brings back: 256 x 16 bytes.
using RomFont = std::array<std::uint8_t, 256 * 16>;

inline constexpr int ScanLines = 400;  // mode 3 on a VGA

class BiosVideo {
 public:
  BiosVideo(VideoMemory& video, Dac& dac, const RomFont& rom_font);

  // Function 00h with AL = 03h: 80 x 25 colour text, the ROM glyphs (16 lines), the default
  // palette registers and DAC, border 0, every cell a blank in attribute 07h, cursor top left.
  void SetMode3();
  // Function 0Fh: the current mode (3 from power-on, as DOS leaves a VGA).
  int CurrentMode() const { return mode_; }

  // Function 10h, AL = 00h / 01h.
  void SetPaletteRegister(int index, std::uint8_t value);
  void SetBorder(std::uint8_t value) { border_ = value & 0x3F; ++changes_; }
  // Function 11h, AL = 10h: load `count` user glyphs of `bytes_per_glyph` lines from `table`,
  // starting at character `first`, into font block `block`, and recompute the character height
  // and the row count (400 scan lines / height, whole rows only).
  void LoadUserGlyphs(std::span<const std::uint8_t> table, int bytes_per_glyph, int block,
                      int count, int first);
  // Function 01h: CH = start line (bit 5 set: cursor off), CL = end line.
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  // Function 02h, page 0.
  void SetCursorPosition(int row, int column);

  int Rows() const { return rows_; }
  int CharHeight() const { return char_height_; }
  std::uint8_t PaletteRegister(int index) const { return palette_[index & 15]; }
  std::uint8_t Border() const { return border_; }
  const FontMemory& Font() const { return font_; }
  bool CursorVisible() const { return (cursor_start_ & 0x20) == 0; }
  int CursorRow() const { return cursor_row_; }        // from 0
  int CursorColumn() const { return cursor_column_; }  // from 0
  // Grows with every change to what the picture shows apart from video memory and the DAC.
  std::uint64_t Changes() const { return changes_; }

 private:
  VideoMemory& video_;
  Dac& dac_;
  const RomFont& rom_font_;
  int mode_ = 3;
  int rows_ = 25;
  int char_height_ = 16;
  std::array<std::uint8_t, 16> palette_{};
  std::uint8_t border_ = 0;
  FontMemory font_{};
  std::uint8_t cursor_start_ = 0x0D;
  std::uint8_t cursor_end_ = 0x0E;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::uint64_t changes_ = 0;
};

}  // namespace magazin
