// The console the program writes through, and the run-time error report that ends a run.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program/core/pgm_ctr.h"
#include "fake_machine.h"
#include "platform/program_end.h"
#include "platform/runtime_error.h"
#include "platform/runtime_files.h"
#include "volume/directory_volume.h"

namespace magazin {
namespace {

using testing::AttributeAt;
using testing::CharAt;
using testing::RowText;
using testing::RunUntilEnd;
using testing::TempDirectory;

// The cast keeps the count unsigned for the string constructor, so columns must not be negative.
std::string Blank(int columns = 80) { return std::string(static_cast<std::size_t>(columns), ' '); }

// Fills the text up to a full row of 80, so a comparison with RowText also catches characters left
// over behind it. The text may be at most 80 characters long: a longer one makes the count
// negative, and the cast in Blank turns that into a huge length.
std::string Padded(const std::string& text) { return text + Blank(80 - static_cast<int>(text.size())); }

// Gives a machine whose drive is the temporary directory. The callers declare the directory before
// the machine, so it is destroyed after it.
MachineConfig On(const TempDirectory& dir) {
  MachineConfig config;
  config.volume = std::make_shared<DirectoryVolume>(dir.Path().string());
  return config;
}

// A host keeps the stamp of what it shows; a shelf runs each issue on a new machine in the same
// host, which must not take the new machine's screen for the one it shows.
TEST(StampTest, NoTwoMachinesShareAStamp) {
  TempDirectory dir;
  Machine first(On(dir));
  Machine second(On(dir));
  // Nothing is written between the two calls, so the stamp must hold still. Without this check a
  // stamp that changed at every call would also pass the next one.
  EXPECT_EQ(first.Stamp(), first.Stamp());
  EXPECT_FALSE(first.Stamp() == second.Stamp());
}

TEST(ConsoleTest, WritesAtTheCursorInTheConsoleColour) {
  Machine machine(MachineConfig{});
  machine.ConsoleSetColour(0x1E);
  machine.ConsoleWrite("AB");
  EXPECT_EQ(RowText(machine, 1), Padded("AB"));
  EXPECT_EQ(AttributeAt(machine, 1, 1), 0x1E);
  EXPECT_EQ(AttributeAt(machine, 1, 2), 0x1E);
  // The cell behind the text was not written and keeps 07h: setting the colour affects only what
  // is written afterwards.
  EXPECT_EQ(AttributeAt(machine, 1, 3), 0x07);
  // The BIOS counts cursor rows and columns from 0, RowText and AttributeAt from 1. Column 2 here
  // is the third cell, the one just looked at.
  EXPECT_EQ(machine.bios.CursorColumn(), 2);

  machine.ConsoleWrite("\r\n");
  machine.ConsoleWrite("C\n");  // LF alone keeps the column
  machine.ConsoleWrite("D\rE");  // CR alone keeps the row
  EXPECT_EQ(RowText(machine, 2), Padded("C"));
  // After "C" and LF the cursor is at column 1 of the next row, counted from 0. D lands there, CR
  // goes back to column 0 and E is put in front of it.
  EXPECT_EQ(RowText(machine, 3), Padded("ED"));
  EXPECT_EQ(machine.bios.CursorRow(), 2);
  EXPECT_EQ(machine.bios.CursorColumn(), 1);

  // Column 80 is followed by column 1 of the next row.
  machine.ConsoleNewLine();
  machine.ConsoleWrite(std::string(80, 'x') + "y");
  EXPECT_EQ(RowText(machine, 4), std::string(80, 'x'));
  EXPECT_EQ(RowText(machine, 5), Padded("y"));
  // The transcript holds the characters as they were sent, with lone CR and LF kept.
  // ConsoleNewLine adds CR LF, but the wrap after column 80 adds nothing, so y follows the last x
  // directly.
  EXPECT_EQ(machine.ConsoleTranscript(), "AB\r\nC\nD\rE\r\n" + std::string(80, 'x') + "y");
}

TEST(ConsoleTest, ScrollsAtTheLastRowOfTheMode) {
  struct Case {
    bool fourteen_line_glyphs;
    int rows;
  };
  for (const Case& c : {Case{false, 25}, Case{true, 28}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows");
    Machine machine(MachineConfig{});
    if (c.fourteen_line_glyphs) {
      // 256 glyphs of 14 bytes, one byte for each line of a glyph. They may stay blank because the
      // test reads cells and not pixels. With 14 lines to a glyph, the 400 lines of the screen
      // hold 28 whole rows instead of 25.
      std::vector<std::uint8_t> table(256 * 14);
      machine.bios.LoadUserGlyphs(table, 14, 0, 256, 0);
    }
    machine.ConsoleSetColour(0x4F);
    // One line per row fills the screen without scrolling; the last line end scrolls once.
    for (int line = 1; line < c.rows; ++line) machine.ConsoleWrite("Zeile " + std::to_string(line) + "\r\n");
    machine.ConsoleWrite("Zeile " + std::to_string(c.rows));
    EXPECT_EQ(RowText(machine, 1), Padded("Zeile 1"));
    EXPECT_EQ(RowText(machine, c.rows), Padded("Zeile " + std::to_string(c.rows)));
    machine.ConsoleWrite("\r\n");
    EXPECT_EQ(RowText(machine, 1), Padded("Zeile 2"));
    EXPECT_EQ(RowText(machine, c.rows - 1), Padded("Zeile " + std::to_string(c.rows)));
    EXPECT_EQ(RowText(machine, c.rows), Blank());
    EXPECT_EQ(AttributeAt(machine, c.rows, 1), 0x4F) << "the new row is blank in the console colour";
    EXPECT_EQ(machine.bios.CursorRow(), c.rows - 1);
    EXPECT_EQ(machine.bios.CursorColumn(), 0);
    // Scrolling must stop at the last row of the mode. With 25 rows, row 26 and those after it in
    // video memory keep 0720h, a space in colour 07h, and do not take the 4Fh of the new row.
    for (int row = c.rows + 1; row <= ScreenRows; ++row) {
      EXPECT_EQ(machine.video.ReadWord(CellOffset(row, 1)), 0x0720) << "row " << row << " is not shown";
    }
    // Writing on at the last row scrolls again, also by running past column 80.
    machine.ConsoleWrite(std::string(80, 'z') + "!");
    EXPECT_EQ(RowText(machine, c.rows - 1), std::string(80, 'z'));
    EXPECT_EQ(RowText(machine, c.rows), Padded("!"));
    EXPECT_EQ(RowText(machine, 1), Padded("Zeile 3"));
  }
}

TEST(RunTimeErrorTest, ReportsOnItsOwnLineAndEndsTheRun) {
  struct Case {
    std::string before;
    std::string transcript;
  };
  // The report starts a new line only if the cursor is not at column 0. "Titel" leaves it at
  // column 5, so CR LF comes first; after "Titel" and CR it is back at 0, and the report is
  // written over the word.
  const std::vector<Case> cases = {
      {"", "Error 62 at pgm-ctr: 1234\r\n"},
      {"Titel\r\n", "Titel\r\nError 62 at pgm-ctr: 1234\r\n"},
      {"Titel", "Titel\r\nError 62 at pgm-ctr: 1234\r\n"},
      {"Titel\r", "Titel\rError 62 at pgm-ctr: 1234\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    TempDirectory dir;
    dir.Write("A.TXT", "a\r\n");
    Machine machine(On(dir));
    // A file must be open here, or the check after the run that none is open would prove nothing.
    ASSERT_EQ(machine.dos.OpenText("A.TXT"), 0);
    // A colour other than 07h, so that the check below shows the report does not take over the
    // program's colour.
    machine.ConsoleSetColour(0x1F);
    machine.ConsoleWrite(c.before);
    EXPECT_EQ(RunUntilEnd([&] { RunTimeError(machine, 62, 1234); }), ExitRunTimeError);
    EXPECT_EQ(machine.ConsoleTranscript(), c.transcript);
    EXPECT_FALSE(machine.dos.TextOpen()) << "the program end closes the files";
    // CursorRow counts from 0 and RowText from 1, so the same number names the row above. With
    // nothing written before, the cursor ends in row 1 from 0, and the report is in row 1 from 1.
    int row = machine.bios.CursorRow();  // the report is the row above the cursor
    EXPECT_EQ(RowText(machine, row, 1, 25), "Error 62 at pgm-ctr: 1234");
    EXPECT_EQ(AttributeAt(machine, row, 1), 0x07);
    EXPECT_EQ(machine.bios.CursorColumn(), 0);
  }
}

TEST(RunTimeErrorTest, TextFileFailuresAreReported) {
  TempDirectory dir;
  dir.Write("A.TXT", "eins\r\n");
  struct Case {
    const char* what;
    std::function<void(Machine&)> body;
    const char* transcript;
  };
  // The number at the end of each report belongs to the place constant handed to the failing call.
  // Error 53 is a file not found; 62 stands both for reading past the end and for reading with
  // nothing open.
  const std::vector<Case> cases = {
      {"open a missing file", [](Machine& m) { OpenForInput(m, "FEHLT.TXT", pgm_ctr::OpenArticle); },
       "Error 53 at pgm-ctr: 2110\r\n"},
      {"read past the end",
       [](Machine& m) {
         OpenForInput(m, "A.TXT", pgm_ctr::OpenArticle);
         // At most two characters are asked for. The rest of "eins" is dropped with its line, so
         // the file is at its end and the next read fails.
         EXPECT_EQ(ReadTextLine(m, pgm_ctr::ReadArticle, 2), "ei");
         EXPECT_TRUE(EndOfText(m));
         ReadTextLine(m, pgm_ctr::ReadArticle);
       },
       "Error 62 at pgm-ctr: 2130\r\n"},
      {"read with nothing open", [](Machine& m) { ReadTextLine(m, pgm_ctr::ReadEntry); },
       "Error 62 at pgm-ctr: 1290\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new machine for each case starts with an empty transcript and no open file, which the last
    // case depends on.
    Machine machine(On(dir));
    EXPECT_EQ(RunUntilEnd([&] { c.body(machine); }), ExitRunTimeError);
    EXPECT_EQ(machine.ConsoleTranscript(), c.transcript);
  }
}

}  // namespace
}  // namespace magazin
