// Start-up: the contents file chosen and read into the entry table, the fixed parts of the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "program/app/main_sequence.h"
#include "program/display/init_display.h"
#include "tests/program/program_test.h"

namespace magazin {
namespace {

// Adding 32 blanks before the cut gives a result of exactly 32 characters: "Vorwort" becomes its 7
// letters and 25 blanks, and a longer title loses its end. Separators are compared as a bare "-",
// so they must not go through here.
std::string Padded(const std::string& title) { return (title + std::string(32, ' ')).substr(0, 32); }

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// Each test, and each case of a table, gets an issue directory of its own and a machine on it.
class IssueTest : public ::testing::Test {
 protected:
  // A new issue directory holding `files`, and a machine on it.
  TestPc& On(const Files& files, const std::string& program_path = "C:\\MAGAZIN.EXE") {
    // The old machine goes before the directory it was built on; assigning issue_ first would
    // remove that directory while the machine still existed.
    pc_.reset();
    issue_ = std::make_unique<TempDirectory>();
    // A name may hold a slash, as "sub/HEFT12.INI" does, to put a file in a directory below the
    // issue.
    for (const auto& [name, bytes] : files) issue_->Write(name, bytes);
    pc_ = std::make_unique<TestPc>(issue_->Path(), true, program_path);
    return *pc_;
  }
  // The same, and the start-up run on it: how it ended, -1 if it went on to the menu.
  int StartUpOn(const Files& files) {
    // The program and machine outlive the run, so a test can look at the tables, the screen and
    // the console even when start-up ended with an error.
    TestPc& pc = On(files);
    return RunUntilEnd([&] { StartUp(pc.program); });
  }
  // On or StartUpOn must have been called first, since pc_ is null until then. The reference dies
  // with the next call of either.
  const Program& Started() const { return pc_->program; }
  const Machine& Pc() const { return pc_->machine; }

 private:
  // Declared before pc_ so that it is destroyed after it, the same order that On keeps.
  std::unique_ptr<TempDirectory> issue_;
  std::unique_ptr<TestPc> pc_;
};

// The two empty classes give the start-up and display tests suite names of their own while sharing
// the helpers above.
class StartUpTest : public IssueTest {};
class InitDisplayTest : public IssueTest {};

TEST_F(StartUpTest, WorkedExampleFillsTheEntryTable) {
  // The blank lines before and after the title are skipped, but once the first entry is read a
  // blank line makes a separator, just as "-" does. The entries therefore fill slots 1 to 4:
  // article, separator, separator, article.
  ASSERT_EQ(StartUpOn({{"MAGAZIN.INI", CrLf({"", "   Heft 4  ", "", "VORWORT.TXT   Vorwort", "-", "",
                                             "TIPPS.TXT " + std::string("Vierzig Zeichen lang, und noch mehr dazu!")})},
                       {"VORWORT.TXT", ""},
                       {"TIPPS.TXT", ""}}),
            -1);
  const Program& p = Started();
  EXPECT_EQ(p.IssueTitle, "Heft 4");
  EXPECT_EQ(p.EntryFiles[1], "VORWORT.TXT");
  EXPECT_EQ(p.EntryTitles[1], Padded("Vorwort"));
  EXPECT_EQ(p.EntryTitles[2], "-");
  EXPECT_EQ(p.EntryTitles[3], "-");
  EXPECT_EQ(p.EntryFiles[4], "TIPPS.TXT");
  // The title in the file has 41 characters and is cut after the 32nd, inside "mehr".
  EXPECT_EQ(p.EntryTitles[4], "Vierzig Zeichen lang, und noch m");
  EXPECT_EQ(p.EntryTitles[5], "");
  // The count is the number of the last slot with an article, separators included: two articles
  // here, but the second stands in slot 4.
  EXPECT_EQ(p.EntryCount, 4);
  EXPECT_EQ(p.SelectedEntry, 1);
  EXPECT_EQ(p.FirstVisible, 0);
  EXPECT_FALSE(Pc().dos.TextOpen());
  // Row 1: the close symbol, a blank, the title, all on the title bar's colour.
  EXPECT_EQ(CharAt(Pc(), 1, 1), 211);
  EXPECT_EQ(CharAt(Pc(), 1, 2), 173);
  EXPECT_EQ(RowText(Pc(), 1, 3, 12), " Heft 4   ");
  // Column 80 lies far behind the title, so this shows that the bar's colour runs to the end of
  // the row.
  EXPECT_EQ(AttributeAt(Pc(), 1, 80), 63);
  // No FILE_ID.DIZ: the menu frame stands in the middle.
  EXPECT_EQ(p.MenuColumn, 25);
  // The frame is 36 columns wide, 23 to 58, and the entries start two columns right of its left
  // edge. Beside a side panel the same frame stands in columns 1 to 36 and the entries start at 3.
  EXPECT_EQ(CharAt(Pc(), 2, 23), 218);
  EXPECT_EQ(CharAt(Pc(), 2, 58), 191);
  // The scroll arrows replace the frame's right edge on the first and last menu rows, 3 and 27.
  EXPECT_EQ(CharAt(Pc(), 3, 58), 24);
  EXPECT_EQ(CharAt(Pc(), 27, 58), 25);
  EXPECT_EQ(RowText(Pc(), 5, 1, 22), std::string(22, ' '));
}

TEST_F(StartUpTest, EntryLinesTable) {
  struct Case {
    std::vector<std::string> entry_lines;
    std::vector<std::string> titles;  // slots 1 on, "-" for a separator
    // Separators after the last article do not count: an article, a blank line, an article and a
    // blank line give four slots but a count of 3, and separators alone give 0.
    int entry_count;
  };
  // Blanks around a minus sign are ignored, and byte 1Ah ends the text, so the B.TXT line behind
  // it makes no slot. FEHLT.TXT is never created, yet its title stays in the table.
  const std::vector<Case> cases = {
      {{"A.TXT Eins", "  -  ", "B.TXT Zwei"}, {Padded("Eins"), "-", Padded("Zwei")}, 3},
      {{"A.TXT Eins", "     ", "B.TXT Zwei", ""}, {Padded("Eins"), "-", Padded("Zwei"), "-"}, 3},
      {{"A.TXT " + std::string(32, 'x')}, {std::string(32, 'x')}, 1},
      {{"A.TXT Eins\x1a", "B.TXT Zwei"}, {Padded("Eins")}, 1},
      {{"-", "-"}, {"-", "-"}, 0},
      {{"A.TXT Eins", "FEHLT.TXT Fehlt", "B.TXT Zwei"}, {Padded("Eins"), Padded("Fehlt"), Padded("Zwei")}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first line: " << c.entry_lines.front());
    std::vector<std::string> lines{"Titel"};
    lines.insert(lines.end(), c.entry_lines.begin(), c.entry_lines.end());
    // A case whose start-up fails has no table worth comparing, so the test stops here.
    ASSERT_EQ(StartUpOn({{"MAGAZIN.INI", CrLf(lines)}, {"A.TXT", ""}, {"B.TXT", ""}}), -1);
    for (std::size_t k = 0; k < c.titles.size(); ++k) EXPECT_EQ(Started().EntryTitles[k + 1], c.titles[k]) << "slot " << k + 1;
    // The slot after the last expected one must be empty, or a surplus entry would go unnoticed.
    EXPECT_EQ(Started().EntryTitles[c.titles.size() + 1], "");
    EXPECT_EQ(Started().EntryCount, c.entry_count);
  }
}

TEST_F(StartUpTest, MissingArticleKeepsItsSlotWithoutAFile) {
  ASSERT_EQ(StartUpOn({{"MAGAZIN.INI", CrLf({"Titel", "A.TXT Eins", "FEHLT.TXT Fehlt", "B.TXT Zwei"})},
                       {"A.TXT", ""},
                       {"B.TXT", ""}}),
            -1);
  // An empty file name marks the missing article. B.TXT stays in slot 3 instead of moving up, so
  // slots keep matching the lines of the contents file.
  EXPECT_EQ(Started().EntryFiles[2], "");
  EXPECT_EQ(Started().EntryFiles[3], "B.TXT");
}

TEST_F(StartUpTest, ContentsFileEndsTheRunWhenItIsWrong) {
  struct Case {
    const char* what;
    std::string contents;
    int status;
    std::string transcript;
  };
  // An entry needs a blank after its file name, which neither "--" nor a tab supplies. The
  // run-time errors differ by how far reading came: 1210 when no title was found, 1240 when the
  // title was read but no entry followed. Without carriage returns the whole text counts as one
  // line, the title, and so ends in 1240.
  const std::vector<Case> cases = {
      {"two minus signs", CrLf({"Titel", "A.TXT Eins", "--", "B.TXT Zwei"}), ExitIssueError,
       "Fehler in MAGAZIN.INI...\r\n"},
      {"name and title parted by a tab", CrLf({"Titel", "A.TXT\tEins"}), ExitIssueError, "Fehler in MAGAZIN.INI...\r\n"},
      {"only a title", CrLf({"", "Titel", "", ""}), ExitRunTimeError, "Error 62 at pgm-ctr: 1240\r\n"},
      {"only empty lines", CrLf({"", " ", ""}), ExitRunTimeError, "Error 62 at pgm-ctr: 1210\r\n"},
      {"line feeds alone", "Titel\nA.TXT Eins\n", ExitRunTimeError, "Error 62 at pgm-ctr: 1240\r\n"},
      {"empty file", "", ExitRunTimeError, "Error 62 at pgm-ctr: 1210\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StartUpOn({{"MAGAZIN.INI", c.contents}}), c.status);
    EXPECT_EQ(Pc().ConsoleTranscript(), c.transcript);
    // The format error goes back to the standard mode; the run-time error leaves the screen.
    EXPECT_EQ(Pc().bios.Rows(), c.status == ExitIssueError ? 25 : 28);
    EXPECT_FALSE(Pc().dos.TextOpen());
  }
}

TEST_F(StartUpTest, FileIdFillsTheSidePanel) {
  std::vector<std::string> lines;
  // The panel has 25 rows, 3 to 27, so five of the 30 lines find no place. Line n of the file
  // stands in row n + 2.
  for (int i = 1; i <= 30; ++i) lines.push_back("Zeile " + std::to_string(i));
  lines[1] = std::string(40, 'a') + std::string(20, 'b');
  lines[2] = "";
  ASSERT_EQ(StartUpOn({{"FILE_ID.DIZ", CrLf(lines)}, {"MAGAZIN.INI", CrLf({"Titel", "A.TXT Eins"})}}), -1);
  EXPECT_EQ(Started().MenuColumn, 3);
  EXPECT_EQ(RowText(Pc(), 3, 39, 50), "Zeile 1     ");
  // The 60-character line is cut after 40. Column 79 stays blank and the frame in column 80 is not
  // overwritten; the blank row below shows that the rest did not wrap either.
  EXPECT_EQ(RowText(Pc(), 4, 39, 80), std::string(40, 'a') + " |");
  EXPECT_EQ(RowText(Pc(), 5, 39, 78), std::string(40, ' '));
  EXPECT_EQ(RowText(Pc(), 27, 39, 47), "Zeile 25 ");
  EXPECT_EQ(AttributeAt(Pc(), 3, 39), 30);
  EXPECT_EQ(CharAt(Pc(), 2, 37), 218);
  EXPECT_EQ(CharAt(Pc(), 2, 36), 191);  // the menu frame, columns 1 to 36
  EXPECT_EQ(CharAt(Pc(), 3, 36), 24);
}

TEST_F(StartUpTest, LongTitleIsCutToRowOne) {
  // The title has 80 characters and starts in column 4, so 77 of them fit up to column 80. The cut
  // is made for the screen alone: IssueTitle keeps the full text.
  ASSERT_EQ(StartUpOn({{"MAGAZIN.INI", CrLf({std::string(77, 'T') + "XYZ", "A.TXT Eins"})}}), -1);
  EXPECT_EQ(RowText(Pc(), 1, 4, 80), std::string(77, 'T'));
  EXPECT_EQ(CharAt(Pc(), 2, 1), 32);  // nothing ran on into row 2
  EXPECT_EQ(Started().IssueTitle, std::string(77, 'T') + "XYZ");
}

TEST_F(StartUpTest, NoSlotPastTheHundredthIsFilled) {
  std::vector<std::string> lines{"Titel"};
  for (int i = 1; i <= 150; ++i) lines.push_back("A.TXT Artikel " + std::to_string(i));
  // A line without a blank would end the run with a format error, so reaching the menu proves that
  // reading stopped at the full table.
  lines.push_back("kein-leerzeichen");  // after the table is full: not read
  EXPECT_EQ(StartUpOn({{"MAGAZIN.INI", CrLf(lines)}, {"A.TXT", ""}}), -1);
  EXPECT_EQ(Started().EntryCount, 100);
  EXPECT_EQ(Started().EntryTitles[100], Padded("Artikel 100"));
}

TEST_F(InitDisplayTest, ContentsFileIsNamedAfterTheProgram) {
  struct Case {
    const char* program_path;
    std::vector<std::string> files;
    std::string expected;  // empty: none found
  };
  // The name comes from the last part of the path, with or without an extension, also after a bare
  // drive letter. It is matched whatever its case and kept in capitals. A file in a subdirectory
  // or a directory of that name does not count, and MAGAZIN.INI is the second choice.
  const std::vector<Case> cases = {
      {"C:\\MAG\\HEFT12.EXE", {"HEFT12.INI", "MAGAZIN.INI"}, "HEFT12.INI"},
      {"C:\\MAG\\HEFT12.EXE", {"heft12.ini"}, "HEFT12.INI"},
      {"C:\\MAG\\HEFT12.EXE", {"MAGAZIN.INI"}, "MAGAZIN.INI"},
      {"A:HEFT12.EXE", {"HEFT12.INI"}, "HEFT12.INI"},
      {"C:\\MAG\\..\\HEFT12", {"HEFT12.INI"}, "HEFT12.INI"},
      {"C:\\MAG\\HEFT12.EXE", {"sub/HEFT12.INI", "MAGAZIN.INI"}, "MAGAZIN.INI"},
      {"C:\\MAG\\HEFT12.EXE", {"HEFT12.INI/x"}, ""},
      {"C:\\MAG\\HEFT12.EXE", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.program_path << " with " << ::testing::PrintToString(c.files));
    Files files;
    for (const std::string& file : c.files) files.emplace_back(file, "x\r\n");
    TestPc& pc = On(files, c.program_path);
    // InitDisplay picks the file without reading its entries, so the one-line contents written
    // above are enough here.
    int status = RunUntilEnd([&] { InitDisplay(pc.program); });
    if (c.expected.empty()) {
      EXPECT_EQ(status, ExitIssueError);
      // The message names MAGAZIN.INI even though HEFT12.INI was looked for first.
      EXPECT_EQ(pc.machine.ConsoleTranscript(), "Die Datei MAGAZIN.INI konnte nicht gefunden werden...\r\n");
      EXPECT_EQ(pc.machine.bios.Rows(), 25);  // the display was not touched
    } else {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(pc.program.ContentsFile, c.expected);
    }
  }
}

TEST_F(InitDisplayTest, LeavesTheTallScreenWithTheProgramsColours) {
  TestPc& pc = On({{"MAGAZIN.INI", ""}});
  InitDisplay(pc.program);
  const Machine& m = pc.machine;
  // The low byte is the character, 20h for a blank, and the high byte the attribute 1Eh, the 30
  // that the side panel's text also has. ASSERT keeps a wrong screen from reporting thousands of
  // cells.
  for (int offset = 0; offset < VideoBytes; offset += 2) ASSERT_EQ(m.video.ReadWord(offset), 0x1E20) << offset;
  EXPECT_EQ(m.bios.Rows(), 28);
  EXPECT_EQ(m.bios.CharHeight(), 14);
  EXPECT_FALSE(m.bios.CursorVisible());
  // With register n pointing at DAC entry n, the colours checked below are those that attribute
  // colours 0 to 15 show.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(m.bios.PaletteRegister(n), n);
  EXPECT_EQ(m.bios.Border(), 0);
  struct Colour {
    int entry, red, green, blue;
  };
  // The parts are DAC levels from 0 to 63, not 0 to 255.
  for (Colour c : {Colour{1, 15, 15, 40}, Colour{14, 63, 63, 45}, Colour{12, 63, 45, 45}, Colour{3, 30, 30, 40},
                   Colour{15, 63, 63, 63}, Colour{13, 63, 63, 0}, Colour{6, 42, 42, 0}, Colour{8, 0, 0, 21},
                   Colour{0, 0, 0, 0}, Colour{7, 42, 42, 42}}) {
    EXPECT_EQ(m.dac.Entry(c.entry), (DacColour{static_cast<std::uint8_t>(c.red), static_cast<std::uint8_t>(c.green),
                                               static_cast<std::uint8_t>(c.blue)}))
        << "entry " << c.entry;
  }
  // The loaded glyphs: codes 0-19 and 255 blank, the close symbol's top row as drawn.
  for (int code : {0, 19, 255}) {
    // Glyphs lie FontStride bytes apart in the font memory, but just the first 14 lines of each
    // are compared, the height of a character.
    for (int line = 0; line < 14; ++line) EXPECT_EQ(m.bios.Font()[code * FontStride + line], 0);
  }
  EXPECT_EQ(m.bios.Font()[211 * FontStride], 0xFF);
  EXPECT_EQ(m.bios.Font()[21 * FontStride + 1], 0x7C);
}

}  // namespace
}  // namespace magazin
