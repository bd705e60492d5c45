// Text and colour written into the cells: wrapping, centring, attributes and their errors.
#include "program/screen/cells.h"

#include <gtest/gtest.h>

#include "tests/program/program_test.h"

namespace magazin {
namespace {

// Writes text and colour through three calls into a machine's video memory and reads the cells
// back. Cells follow each other across row ends, so a position before column 1 or after column 80
// belongs to a neighbouring row until the screen itself ends. PutText changes characters and keeps
// attributes, PaintAttribute does the reverse, and PutColouredText sets both.
class CellsTest : public ProgramTest {};

TEST_F(CellsTest, PutTextRunsOnIntoTheNextRowAndKeepsAttributes) {
  PutText(machine, 3, 79, "abc");
  EXPECT_EQ(RowText(machine, 3, 79, 80), "ab");
  EXPECT_EQ(CharAt(machine, 4, 1), 'c');
  EXPECT_EQ(AttributeAt(machine, 3, 79), 0x07);
  EXPECT_EQ(AttributeAt(machine, 4, 1), 0x07);
}

TEST_F(CellsTest, ColumnBelowOneCentresTheText) {
  struct Case {
    int row, column;
    std::size_t length;
    int expected_row, expected_column;
  };
  // The centred start is (80 - length) / 2: length 10 gives column 35. Lengths 79 and 80 both give
  // 0, which is the cell before column 1, so the text starts at column 80 of the row above.
  for (Case c : {Case{5, 0, 10, 5, 35}, Case{5, -3, 10, 5, 35}, Case{2, 0, 79, 1, 80}, Case{7, 0, 80, 6, 80}}) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " column " << c.column << " length " << c.length);
    // A fresh screen per case: the first two expect the same cell, and a '<' left by the first
    // would let the second pass.
    TempDirectory dir;
    TestPc fresh(dir.Path());
    std::string text(c.length, 'x');
    text.front() = '<';
    PutText(fresh.machine, static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.column), text);
    EXPECT_EQ(CharAt(fresh.machine, c.expected_row, c.expected_column), '<');
  }
}

TEST_F(CellsTest, NothingIsWrittenOutsideTheScreen) {
  auto before = machine.video.ReadBlock();
  PutText(machine, 1, 0, std::string(79, 'x'));  // starts at column 0 of row 1: one cell before the screen
  EXPECT_EQ(CharAt(machine, 1, 1), 'x');
  EXPECT_EQ(CharAt(machine, 1, 78), 'x');
  EXPECT_EQ(CharAt(machine, 1, 79), before[CellOffset(1, 79)]);
  PutColouredText(machine, 28, 79, "abcd", 30);  // runs past row 28
  PaintAttribute(machine, 27, 1, 40, 80, 63);    // reaches below row 28
  // Only 'a' and 'b' fit, in columns 79 and 80. The later paint is cut to rows 27 and 28 and
  // replaces the 30 there by 63.
  EXPECT_EQ(CharAt(machine, 28, 80), 'b');
  EXPECT_EQ(AttributeAt(machine, 28, 80), 63);
}

TEST_F(CellsTest, PutColouredTextWritesCharacterThenAttribute) {
  PutColouredText(machine, 4, 10, "hi", 30);
  std::int32_t offset = CellOffset(4, 10);
  EXPECT_EQ(machine.video.ReadByte(offset), 'h');
  EXPECT_EQ(machine.video.ReadByte(offset + 1), 30);
  EXPECT_EQ(machine.video.ReadByte(offset + 2), 'i');
  EXPECT_EQ(machine.video.ReadByte(offset + 3), 30);
  EXPECT_EQ(machine.video.ReadByte(offset + 5), 0x07);
}

TEST_F(CellsTest, EmptyTextAndEmptyRectangleWriteNothing) {
  std::uint64_t changes = machine.video.Changes();
  PutColouredText(machine, 4, 10, "", 30);
  PutText(machine, 4, 10, "");
  PaintAttribute(machine, 5, 1, 4, 80, 63);
  PaintAttribute(machine, 5, 10, 5, 9, 300);  // empty, so its bad attribute raises nothing
  EXPECT_EQ(machine.video.Changes(), changes);
}

TEST_F(CellsTest, PaintAttributeChangesOnlyAttributes) {
  PutText(machine, 1, 1, "Titel");
  PaintAttribute(machine, 1, 1, 1, 80, 63);
  EXPECT_EQ(RowText(machine, 1, 1, 5), "Titel");
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttributeAt(machine, 1, column), 63);
  EXPECT_EQ(AttributeAt(machine, 2, 1), 0x07);
}

TEST_F(CellsTest, AttributesOutOfRangeEndTheRun) {
  // Text has its attribute checked even when it is empty, unlike an empty rectangle.
  EXPECT_EQ(RunUntilEnd([&] { PutColouredText(machine, 1, 1, "", 256); }), ExitRunTimeError);
  EXPECT_EQ(machine.ConsoleTranscript(), "Error 5 at pgm-ctr: 3110\r\n");
  TempDirectory dir;
  TestPc other(dir.Path());
  EXPECT_EQ(RunUntilEnd([&] { PaintAttribute(other.machine, 1, 1, 1, 1, -1); }), ExitRunTimeError);
  EXPECT_EQ(other.machine.ConsoleTranscript(), "Error 6 at pgm-ctr: 3150\r\n");
}

}  // namespace
}  // namespace magazin
