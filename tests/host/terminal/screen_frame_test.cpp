// The terminal's picture of the machine: the pointer laid over video memory, the colours, and
// where a terminal cell lies for the mouse driver.
#include "host/terminal/screen_frame.h"

#include <gtest/gtest.h>

#include "program/core/look.h"
#include "session/rom_font.h"
#include "platform/machine.h"

namespace magazin {
namespace {

TEST(TerminalScreenFrameTest, TerminalCellsMapToDriverUnitsOnTheCentredScreen) {
  struct Case {
    int column, row, columns, rows;
    PointerPlace place;
  };
  const std::vector<Case> cases = {
      {1, 1, 80, 28, {0, 0, true}},
      {80, 28, 80, 28, {632, 216, true}},
      // 100 x 32: the screen starts at terminal column 11, row 3.
      {11, 3, 100, 32, {0, 0, true}},
      {90, 30, 100, 32, {632, 216, true}},
      {10, 3, 100, 32, {0, 0, false}},
      {91, 30, 100, 32, {632, 216, false}},
      {50, 2, 100, 32, {312, 0, false}},
      {50, 31, 100, 32, {312, 216, false}},
      {1, 1, 100, 32, {0, 0, false}},
      // An odd margin: the extra column is on the right.
      {2, 1, 81, 29, {8, 0, true}},
      {300, 100, 100, 32, {632, 216, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cell " << c.column << "," << c.row << " of " << c.columns << " x " << c.rows);
    PointerPlace place = PlaceOf(c.column, c.row, c.columns, c.rows);
    EXPECT_EQ(place.x_driver, c.place.x_driver);
    EXPECT_EQ(place.y_driver, c.place.y_driver);
    EXPECT_EQ(place.inside, c.place.inside);
  }
}

TEST(TerminalScreenFrameTest, PointerIsLaidOverTheCellUnderItWhileShown) {
  MachineConfig config;
  config.rom_font = MakeRomFont();
  Machine machine(config);
  machine.video.WriteWord(CellOffset(5, 10), 0x3E41);  // 'A', yellow on cyan
  MouseRegisters reset{0x00};
  machine.mouse.Int33(reset);
  MouseRegisters masks{mouse_function::TextPointer, 0, look::PointerScreenMask, look::PointerCursorMask};
  machine.mouse.Int33(masks);
  machine.mouse.MoveTo(8 * 9, 8 * 4);

  // Hidden after the reset: the cell as it is.
  EXPECT_EQ(CaptureFrame(machine, 80, 28).At(4, 9), (FrameCell{'A', 0x3E}));
  MouseRegisters show{0x01};
  machine.mouse.Int33(show);
  // Shown: the pointer glyph in colour 13 on the cell's own background.
  ScreenFrame frame = CaptureFrame(machine, 80, 28);
  EXPECT_EQ(frame.At(4, 9), (FrameCell{23, 0x3D}));
  EXPECT_EQ(frame.At(4, 10), (FrameCell{' ', 0x07}));  // its neighbour as it is
  EXPECT_EQ(frame.shown_rows, 25);                     // mode 3 before the glyphs are loaded
  EXPECT_EQ(frame.colours[1], ColourOf(machine, 1));
  EXPECT_EQ(frame.border, (Rgb{0, 0, 0}));
}

// The cell under the pointer shows what the driver's masks make of it, so a letter stays where
// they keep it; without a place reported for the mouse, the cell shows as it is.
TEST(TerminalScreenFrameTest, PointerIsDrawnAsTheMasksSay) {
  struct Case {
    std::uint16_t screen_mask, pointer_mask;
    FrameCell shown;
  };
  const std::vector<Case> cases = {
      {look::PointerScreenMask, look::PointerCursorMask, {23, 0x3D}},  // the program's: the glyph
      {0x77FF, 0x7700, {'A', 0x41}},                                    // the driver's own: colours turned
      {0xFFFF, 0x0000, {'A', 0x3E}},
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.rom_font = MakeRomFont();
    Machine machine(config);
    machine.video.WriteWord(CellOffset(5, 10), 0x3E41);
    MouseRegisters reset{0x00};
    machine.mouse.Int33(reset);
    MouseRegisters masks{mouse_function::TextPointer, 0, c.screen_mask, c.pointer_mask};
    machine.mouse.Int33(masks);
    MouseRegisters show{0x01};
    machine.mouse.Int33(show);
    machine.mouse.MoveTo(8 * 9, 8 * 4);
    EXPECT_EQ(CaptureFrame(machine, 80, 28).At(4, 9), c.shown) << std::hex << c.screen_mask << ' ' << c.pointer_mask;
    EXPECT_EQ(CaptureFrame(machine, 80, 28, false).At(4, 9), (FrameCell{'A', 0x3E}));
  }
}

}  // namespace
}  // namespace magazin
