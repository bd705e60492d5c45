// The VGA picture of a small screen whose pixels are known.
#include "platform/vga_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "fake_machine.h"
#include "volume/directory_volume.h"

namespace magazin {
namespace {

using testing::TempDirectory;

MachineConfig ConfigOn(const TempDirectory& dir) {
  MachineConfig config;
  config.volume = std::make_shared<DirectoryVolume>(dir.Path().string());
  return config;
}

class VgaPictureTest : public ::testing::Test {
 protected:
  VgaPictureTest() : machine(ConfigOn(dir)) {
    // Glyph 0x41: only its rightmost column set; glyph 0xC4 the same; 14 lines each.
    std::vector<std::uint8_t> table(256 * 14, 0);
    for (int line = 0; line < 14; ++line) {
      table[0x41 * 14 + line] = 0x01;
      table[0xC4 * 14 + line] = 0x01;
      table[0x17 * 14 + line] = 0x80;
    }
    machine.bios.LoadUserGlyphs(table, 14, 0, 256, 0);
    for (int n = 0; n < 16; ++n) machine.bios.SetPaletteRegister(n, static_cast<std::uint8_t>(n));
    machine.video.Fill(0x1E20);
    machine.video.WriteWord(CellOffset(1, 1), 0x1E41);
    machine.video.WriteWord(CellOffset(1, 2), 0x1EC4);
    machine.video.WriteWord(CellOffset(28, 80), 0x9E41);  // bit 7: blink, background 1
  }
  Rgb Pixel(int x, int y) {
    RenderPicture(machine, picture);
    return picture.At(x, y);
  }

  TempDirectory dir;
  Machine machine;
  Picture picture;
};

TEST_F(VgaPictureTest, NinthColumnRepeatsTheEighthOnlyForC0ToDF) {
  const Rgb yellow = ColourOf(machine, 14);
  const Rgb blue = ColourOf(machine, 1);
  EXPECT_EQ(Pixel(7, 0), yellow);
  EXPECT_EQ(Pixel(8, 0), blue);       // code 41h
  EXPECT_EQ(Pixel(16, 13), yellow);
  EXPECT_EQ(Pixel(17, 13), yellow);   // code C4h
  EXPECT_EQ(Pixel(0, 0), blue);
}

TEST_F(VgaPictureTest, ColoursGoThroughPaletteRegisterAndDac) {
  EXPECT_EQ(ColourOf(machine, 1), (Rgb{0, 0, 170}));  // the mode's blue: 42 as round(42 * 255 / 63)
  EXPECT_EQ(ColourOf(machine, 6), (Rgb{170, 170, 0}));
  machine.Out(0x3C8, 1);
  for (std::uint8_t v : std::initializer_list<std::uint8_t>{15, 15, 40}) machine.Out(0x3C9, v);
  EXPECT_EQ(ColourOf(machine, 1), (Rgb{61, 61, 162}));
  machine.bios.SetPaletteRegister(1, 0x3F);
  EXPECT_EQ(ColourOf(machine, 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(EightBits(63), 255);
  EXPECT_EQ(EightBits(21), 85);
  EXPECT_EQ(EightBits(30), 121);
}

TEST_F(VgaPictureTest, BlankScanLinesBelowTheLastRowShowTheBorder) {
  machine.Out(0x3C8, 5);
  for (std::uint8_t v : std::initializer_list<std::uint8_t>{63, 0, 0}) machine.Out(0x3C9, v);
  machine.bios.SetBorder(5);
  EXPECT_EQ(Pixel(0, 391), ColourOf(machine, 1));  // last line of row 28
  for (int y = 392; y < 400; ++y) EXPECT_EQ(Pixel(719, y), (Rgb{255, 0, 0})) << y;
  EXPECT_EQ(Pixel(718, 391), ColourOf(machine, 14));  // the blinking cell shows its foreground
  EXPECT_EQ(Pixel(711, 391), ColourOf(machine, 1));
  machine.bios.SetMode3();  // 25 rows of 16 lines fill all 400
  EXPECT_NE(Pixel(0, 399), (Rgb{255, 0, 0}));
}

TEST_F(VgaPictureTest, PointerCellShowsTheMaskedWordWhileShown) {
  MouseRegisters regs{0, 0, 0, 0};
  machine.Int33(regs);
  regs = {0x0A, 0, 0x7000, 0x0D17};
  machine.Int33(regs);
  machine.mouse.MoveTo(8 * 4, 8 * 2);  // row 3, column 5
  const int x = 4 * 9, y = 2 * 14;
  EXPECT_EQ(Pixel(x, y), ColourOf(machine, 1));  // hidden after the reset
  regs = {0x01, 0, 0, 0};
  machine.Int33(regs);
  EXPECT_EQ(Pixel(x, y), ColourOf(machine, 13));      // glyph 17h in foreground 13
  EXPECT_EQ(Pixel(x + 1, y), ColourOf(machine, 1));   // on the cell's background
  EXPECT_EQ(machine.video.ReadWord(CellOffset(3, 5)), 0x1E20);  // video memory is not touched
}

}  // namespace
}  // namespace magazin
