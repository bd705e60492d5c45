// INT 33h as the program calls it: reset, show and hide, position and buttons, ranges, text pointer.
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace magazin {
namespace {

// Int33 changes the registers in place; this helper takes them as values and gives back what the
// driver left in them. Registers a function does not need can be left at 0.
MouseRegisters Call(MouseDriver& driver, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  MouseRegisters regs{ax, bx, cx, dx};
  driver.Int33(regs);
  return regs;
}

// Cuts a coordinate down to a 16-bit register. A negative one wraps: -5 becomes FFFBh, which the
// driver has to read as signed again.
std::uint16_t Word(int value) { return static_cast<std::uint16_t>(value); }

TEST(MouseDriverTest, WithoutADriverNothingChanges) {
  MouseDriver driver(false);
  using namespace mouse_function;
  // Each register gets a different value, so one that is cleared or swapped with another shows up.
  // For Reset, AX staying 0 is how a program learns that there is no driver.
  for (std::uint16_t function : {Reset, Show, Hide, State, SetPosition, ColumnRange, RowRange, TextPointer}) {
    SCOPED_TRACE("function " + std::to_string(function));
    MouseRegisters regs = Call(driver, function, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(regs.ax, function);
    EXPECT_EQ(regs.bx, 0x1111);
    EXPECT_EQ(regs.cx, 0x2222);
    EXPECT_EQ(regs.dx, 0x3333);
  }
  EXPECT_FALSE(driver.PointerShown());

  MachineConfig config;
  // The same again through the machine, where the configuration decides whether a driver is there.
  config.mouse_installed = false;
  Machine machine(std::move(config));
  MouseRegisters regs{0, 0x1111, 0x2222, 0x3333};
  machine.Int33(regs);
  EXPECT_EQ(regs.ax, 0);
  EXPECT_EQ(regs.bx, 0x1111);
}

TEST(MouseDriverTest, ResetHidesThePointerAndRestoresTheDefaults) {
  MouseDriver driver(true);
  // Every setting is first moved away from its default, otherwise the checks after the second
  // reset would pass without it doing anything.
  Call(driver, 0);
  Call(driver, 1);
  Call(driver, 7, 0, 100, 200);
  Call(driver, 8, 0, 50, 60);
  Call(driver, 10, 0, 0x1234, 0x5678);
  ASSERT_TRUE(driver.PointerShown());

  MouseRegisters regs = Call(driver, 0);
  // FFFFh in AX says that a driver is installed, and BX gives its number of buttons.
  EXPECT_EQ(regs.ax, 0xFFFF);
  EXPECT_EQ(regs.bx, 2);
  EXPECT_FALSE(driver.PointerShown());
  EXPECT_EQ(driver.MinX(), 0);
  // 80 columns and 25 rows of 8 units each give 0 to 639 and 0 to 199.
  EXPECT_EQ(driver.MaxX(), 639);
  EXPECT_EQ(driver.MinY(), 0);
  EXPECT_EQ(driver.MaxY(), 199);
  EXPECT_EQ(driver.ScreenMask(), 0x77FF);
  EXPECT_EQ(driver.PointerMask(), 0x7700);
}

TEST(MouseDriverTest, ShowAndHideKeepACounter) {
  // Each step is a call, then whether the pointer shows afterwards.
  struct Step {
    std::uint16_t function;
    bool shown;
  };
  // Counting 0 as shown and anything below as hidden: a reset gives -1, the first show 0, and
  // further shows stay at 0, so one hide is enough. Two hides lead to -2, and the first show after
  // them only to -1.
  const std::vector<Step> steps = {
      {0, false}, {1, true},  {1, true}, {1, true},  {2, false},  // shows beyond visible do not add up
      {1, true},  {2, false}, {2, false}, {1, false}, {1, true},  // two hides need two shows
      {2, false}, {0, false}, {1, true},
  };
  MouseDriver driver(true);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + ": function " + std::to_string(steps[i].function));
    Call(driver, steps[i].function);
    EXPECT_EQ(driver.PointerShown(), steps[i].shown);
  }
}

TEST(MouseDriverTest, PositionStaysWithinTheRanges) {
  MouseDriver driver(true);
  Call(driver, 0);
  driver.SetButtons(LeftButton | RightButton);
  MouseRegisters regs = Call(driver, 3);
  EXPECT_EQ(regs.bx, 3);
  // A reset puts the pointer in the middle: at 8 units to a cell, 320 is column 41 and 96 is row
  // 13.
  EXPECT_EQ(regs.cx, 320);
  EXPECT_EQ(regs.dx, 96);

  // Ranges given the wrong way round are taken the right way; the pointer moves into them.
  Call(driver, 7, 0, 632, 8);
  Call(driver, 8, 0, 216, 16);
  EXPECT_EQ(driver.MinX(), 8);
  EXPECT_EQ(driver.MaxX(), 632);
  EXPECT_EQ(driver.MinY(), 16);
  EXPECT_EQ(driver.MaxY(), 216);
  // Narrowing the ranges alone must move the pointer, with no call to set its position: 320 goes
  // to 100 and 96 to 50.
  Call(driver, 7, 0, 8, 100);
  Call(driver, 8, 0, 16, 50);
  regs = Call(driver, 3);
  EXPECT_EQ(regs.cx, 100);
  EXPECT_EQ(regs.dx, 50);

  struct Case {
    int x, y;          // asked for, by function 4 or by the host
    int got_x, got_y;  // where the pointer is then
  };
  // 40,30 comes back unchanged, so positions are not rounded to whole cells. -5 has to end at the
  // lower limit; read as unsigned it would be 65531 and end at the upper one. 101,15 is one unit
  // outside on either axis.
  const std::vector<Case> cases = {
      {40, 30, 40, 30}, {0, 0, 8, 16}, {-5, -5, 8, 16}, {1000, 1000, 100, 50}, {8, 50, 8, 50}, {101, 15, 100, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("to " + std::to_string(c.x) + "," + std::to_string(c.y));
    Call(driver, 4, 0, Word(c.x), Word(c.y));
    regs = Call(driver, 3);
    EXPECT_EQ(regs.cx, c.got_x);
    EXPECT_EQ(regs.dx, c.got_y);
    driver.MoveTo(c.x, c.y);
    EXPECT_EQ(driver.X(), c.got_x);
    EXPECT_EQ(driver.Y(), c.got_y);
  }
  EXPECT_EQ(Call(driver, 3).bx, 3) << "buttons are the host's";
}

TEST(MouseDriverTest, SoftwareTextPointerMasks) {
  MouseDriver driver(true);
  Call(driver, 0);
  // The masks differ from the defaults, so the checks would notice if they were stored in spite of
  // BX being 1.
  Call(driver, 10, 1, 0x1111, 0x2222);  // a hardware cursor: not ours
  EXPECT_EQ(driver.ScreenMask(), 0x77FF);
  EXPECT_EQ(driver.PointerMask(), 0x7700);
  // A software pointer ANDs the cell with the screen mask and XORs the result with the pointer
  // mask. The defaults turn 0741h into 7041h, the same letter with its colours exchanged; these
  // masks turn 1741h into 1D17h, another character on the same background.
  Call(driver, 10, 0, 0x7000, 0x0D17);
  EXPECT_EQ(driver.ScreenMask(), 0x7000);
  EXPECT_EQ(driver.PointerMask(), 0x0D17);
}

}  // namespace
}  // namespace magazin
