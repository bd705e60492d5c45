// Single-line frames with and without scroll arrows.
#include "program/screen/frame.h"

#include <gtest/gtest.h>

#include "program/core/look.h"
#include "tests/program/program_test.h"

namespace magazin {
namespace {

// Draws frames into video memory and checks characters, attributes and the cells left alone.
// RowText shows the line-drawing characters as plain +, - and |, so the exact codes are read
// separately with CharAt. Arrows are placed relative to the top and bottom rows after the frame's
// own edges, and bad columns end the run before any edge is drawn.
class FrameTest : public ProgramTest {};

TEST_F(FrameTest, SidePanelFrameDrawsOnlyItsEdges) {
  auto before = machine.video.ReadBlock();
  DrawFrame(machine, 2, 37, 28, 80, Arrows::None);
  EXPECT_EQ(RowText(machine, 2, 37, 80), "+" + std::string(42, '-') + "+");
  EXPECT_EQ(RowText(machine, 28, 37, 80), "+" + std::string(42, '-') + "+");
  EXPECT_EQ(CharAt(machine, 2, 37), 218);
  EXPECT_EQ(CharAt(machine, 2, 80), 191);
  EXPECT_EQ(CharAt(machine, 28, 37), 192);
  EXPECT_EQ(CharAt(machine, 28, 80), 217);
  int changed = 0;
  for (int offset = 0; offset < VideoBytes; offset += 2) {
    // A word holds the character in its low byte and the attribute in its high byte, so the two
    // saved bytes are joined in that order.
    if (machine.video.ReadWord(offset) == (before[offset] | before[offset + 1] << 8)) continue;
    ++changed;
    int row = offset / RowBytes + 1;
    int column = offset % RowBytes / 2 + 1;
    SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
    EXPECT_TRUE(row == 2 || row == 28 || column == 37 || column == 80);
    EXPECT_EQ(AttributeAt(machine, row, column), look::FrameAttribute);
  }
  // Two rows of 44 cells (columns 37 to 80) and two sides of 25 (rows 3 to 27) make 138. The count
  // also catches a stray cell on row 2 or 28 left of column 37, which the check in the loop would
  // accept.
  EXPECT_EQ(changed, 2 * 44 + 2 * 25);
  for (int row = 3; row <= 27; ++row) EXPECT_EQ(RowText(machine, row, 37, 37) + RowText(machine, row, 80, 80), "||");
}

TEST_F(FrameTest, ArrowsReplaceTheRightEdgeNextToTheCorners) {
  DrawFrame(machine, 2, 1, 28, 80, Arrows::Shown);
  EXPECT_EQ(CharAt(machine, 3, 80), 24);
  EXPECT_EQ(CharAt(machine, 27, 80), 25);
  EXPECT_EQ(AttributeAt(machine, 3, 80), look::FrameAttribute);
  EXPECT_EQ(AttributeAt(machine, 27, 80), look::FrameAttribute);
  EXPECT_EQ(CharAt(machine, 4, 80), 179);
}

TEST_F(FrameTest, NarrowAndFlatFrames) {
  DrawFrame(machine, 5, 10, 7, 11, Arrows::None);  // no columns between the corners
  EXPECT_EQ(RowText(machine, 5, 9, 12), " ++ ");
  EXPECT_EQ(RowText(machine, 6, 9, 12), " || ");
  // The 24 goes to top + 1 = 11 and the 25 to bottom - 1 = 10, so with two rows each arrow
  // replaces the opposite corner.
  DrawFrame(machine, 10, 1, 11, 5, Arrows::Shown);  // no side rows; the 25 lands last, on the upper corner
  EXPECT_EQ(CharAt(machine, 10, 5), 25);
  EXPECT_EQ(CharAt(machine, 11, 5), 24);
}

TEST_F(FrameTest, RightColumnNotRightOfLeftEndsTheRunBeforeDrawing) {
  auto before = machine.video.ReadBlock();
  EXPECT_EQ(RunUntilEnd([&] { DrawFrame(machine, 2, 10, 28, 9, Arrows::None); }), ExitRunTimeError);
  EXPECT_EQ(machine.ConsoleTranscript(), "Error 5 at pgm-ctr: 3210\r\n");
  // Only the report itself, on row 1, was written.
  for (int offset = RowBytes; offset < VideoBytes; ++offset) ASSERT_EQ(machine.video.ReadByte(offset), before[offset]);
}

}  // namespace
}  // namespace magazin
