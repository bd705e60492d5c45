// The DAC behind ports 3C8h and 3C9h: the mode 3 colours and the write index that moves on.
#include "platform/dac.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"

namespace magazin {
namespace {

::testing::AssertionResult Is(const DacColour& got, int red, int green, int blue) {
  if (got == DacColour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                       static_cast<std::uint8_t>(blue)}) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "is (" << int{got.red} << "," << int{got.green} << ","
                                       << int{got.blue} << ")";
}

TEST(DacTest, Mode3Defaults) {
  struct Case {
    int entry, red, green, blue;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0},     {1, 0, 0, 42},    {2, 0, 42, 0},    {3, 0, 42, 42},   {4, 42, 0, 0},
      {5, 42, 0, 42},   {6, 42, 42, 0},   {7, 42, 42, 42},  {8, 0, 0, 21},    {16, 0, 21, 0},
      {20, 42, 21, 0},  {32, 21, 0, 0},   {56, 21, 21, 21}, {57, 21, 21, 63}, {62, 63, 63, 21},
      {63, 63, 63, 63}, {64, 0, 0, 0},    {255, 0, 0, 0},
  };
  Dac dac;
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.entry));
    EXPECT_TRUE(Is(dac.Entry(c.entry), c.red, c.green, c.blue));
  }
}

TEST(DacTest, PortWritesFillEntriesInTurn) {
  Machine machine(MachineConfig{});
  const DacColour entry_22 = machine.dac.Entry(22);
  machine.Out(DacWriteIndexPort, 20);
  for (int value : {1, 2, 3, 0x44, 0xFF, 0x40}) machine.Out(DacDataPort, static_cast<std::uint8_t>(value));
  EXPECT_TRUE(Is(machine.dac.Entry(20), 1, 2, 3));
  EXPECT_TRUE(Is(machine.dac.Entry(21), 0x04, 0x3F, 0)) << "six bits of each value";
  EXPECT_TRUE(machine.dac.Entry(22) == entry_22) << "untouched";

  // A new index starts a new entry, even in the middle of one.
  machine.Out(DacWriteIndexPort, 7);
  machine.Out(DacDataPort, 10);
  machine.Out(DacWriteIndexPort, 6);
  for (int value : {11, 12, 13}) machine.Out(DacDataPort, static_cast<std::uint8_t>(value));
  EXPECT_TRUE(Is(machine.dac.Entry(6), 11, 12, 13));
  EXPECT_TRUE(Is(machine.dac.Entry(7), 10, 42, 42));

  // Past entry 255 the index wraps to 0; other ports do not reach the DAC.
  machine.Out(DacWriteIndexPort, 255);
  for (int value : {1, 1, 1, 2, 2, 2}) machine.Out(DacDataPort, static_cast<std::uint8_t>(value));
  machine.Out(0x3C7, 9);
  machine.Out(0x3C6, 9);
  EXPECT_TRUE(Is(machine.dac.Entry(255), 1, 1, 1));
  EXPECT_TRUE(Is(machine.dac.Entry(0), 2, 2, 2));
}

}  // namespace
}  // namespace magazin
