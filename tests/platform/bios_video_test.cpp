// INT 10h: the state mode 3 sets, a user font of 14 lines and 28 rows, and mode 3 bringing it back.
#include "platform/bios_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace magazin {
namespace {

// Checks the text-mode state that the BIOS video code leaves behind, comparing font memory with a
// patterned ROM font. Both tests build a Machine from the same pattern and pass an equal copy to
// one shared checker. The second test first loads a 14-line font and overwrites state the checker
// reads, so a reset that mode 3 skips shows up there even if power-on hides it.
MachineConfig PatternedRom() {
  MachineConfig config;
  for (std::size_t i = 0; i < config.rom_font.size(); ++i) config.rom_font[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return config;
}

// What mode 3 shows, checked piece by piece.
void ExpectMode3(const Machine& machine, const RomFont& rom) {
  const BiosVideo& bios = machine.bios;
  EXPECT_EQ(bios.CurrentMode(), 3);
  EXPECT_EQ(bios.Rows(), 25);
  EXPECT_EQ(bios.CharHeight(), 16);
  const std::array<int, 16> palette = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bios.PaletteRegister(i), palette[i]) << "palette register " << i;
  EXPECT_EQ(bios.Border(), 0);
  EXPECT_TRUE(bios.CursorVisible());
  EXPECT_EQ(bios.CursorRow(), 0);
  EXPECT_EQ(bios.CursorColumn(), 0);
  int wrong_cells = 0;
  // The attribute is the high byte and the character the low one; counting mismatches reports one
  // failure, not one per cell.
  for (int offset = 0; offset < VideoBytes; offset += 2) wrong_cells += machine.video.ReadWord(offset) != 0x0720;
  EXPECT_EQ(wrong_cells, 0) << "cells of all 28 rows that are not a blank in 07h";
  int wrong_font = 0;
  for (int code = 0; code < 256; ++code) {
    for (int line = 0; line < FontStride; ++line) {
      std::uint8_t expected = line < 16 ? rom[code * 16 + line] : 0;
      wrong_font += bios.Font()[code * FontStride + line] != expected;
    }
  }
  EXPECT_EQ(wrong_font, 0) << "font bytes that are not the ROM's";
  // Palette register 6 selects this entry, since 0x14 is 20.
  EXPECT_TRUE(machine.dac.Entry(20) == (DacColour{42, 21, 0}));
}

TEST(BiosVideoTest, PowerOnIsMode3) {
  Machine machine(PatternedRom());
  ExpectMode3(machine, PatternedRom().rom_font);
}

TEST(BiosVideoTest, FourteenLineGlyphsGiveTwentyEightRowsUntilMode3) {
  Machine machine(PatternedRom());
  std::vector<std::uint8_t> table(256 * 14);
  // Values run from 255 down to 5, never 0, so glyph data cannot pass for padding.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(0xFF - i % 251);
  machine.bios.LoadUserGlyphs(table, 14, 0, 256, 0);
  EXPECT_EQ(machine.bios.CharHeight(), 14);
  // 400 scan lines / 14 gives 28 whole rows.
  EXPECT_EQ(machine.bios.Rows(), 28);
  int wrong_font = 0;
  for (int code = 0; code < 256; ++code) {
    for (int line = 0; line < FontStride; ++line) {
      std::uint8_t expected = line < 14 ? table[static_cast<std::size_t>(code * 14 + line)] : 0;
      wrong_font += machine.bios.Font()[code * FontStride + line] != expected;
    }
  }
  EXPECT_EQ(wrong_font, 0) << "font bytes not from the table at 32 bytes a glyph";

  // Change everything mode 3 sets, then set it.
  machine.bios.SetPaletteRegister(6, 0x06);
  machine.bios.SetPaletteRegister(15, 0x00);
  machine.bios.SetBorder(0x21);
  // Bit 5 of the start line turns the cursor off.
  machine.bios.SetCursorShape(0x20, 0x00);
  machine.bios.SetCursorPosition(27, 79);
  machine.Out(DacWriteIndexPort, 20);
  // One index write serves all three components: red, green, then blue.
  for (int i = 0; i < 3; ++i) machine.Out(DacDataPort, 63);
  machine.video.Fill(0x4F58);
  machine.bios.SetMode3();
  ExpectMode3(machine, PatternedRom().rom_font);
}

}  // namespace
}  // namespace magazin
