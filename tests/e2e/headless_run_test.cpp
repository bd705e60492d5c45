// The program run headless as a user's script runs it: screens, messages, statuses, files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "cli/png_file.h"

namespace magazin {
namespace {

using testing::ReadFile;
using testing::Lines;

using testing::CrLf;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDirectory;

// The issue that most tests here run on. Its title, entry list and side panel text are spelled out
// in the expected rows, so a change to the fixture has to be followed in them.
const std::string Klein = MAGAZIN_FIXTURES "/klein";

// A screen picture: the rows given, each padded with blanks; rows not given are not compared.
void ExpectRows(const std::string& screen, const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> lines = Lines(screen);
  // Guards the indexing below, where rows count from 1 as on the screen. A failed ASSERT leaves
  // just this helper, so the calling test carries on.
  ASSERT_EQ(lines.size(), 28u) << screen;
  for (const auto& [row, text] : rows) EXPECT_EQ(lines[row - 1], text) << "row " << row << "\n" << screen;
}

// A frame character such as ─ takes three bytes in UTF-8, so std::string(count, char) cannot build
// the line.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(HeadlessRunTest, MenuOfASmallIssue) {
  ProgramRun run = RunProgram({"--headless", "--text", "-", Klein});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Both strings include their edges: 36 columns of list and 44 of panel make the 80 of a row.
  const std::string panel = "│" + std::string(42, ' ') + "│";
  const std::string list = "│" + std::string(34, ' ') + "│";
  ExpectRows(run.out, {
      {1, "⊠▕ Testheft 1 - Prüfung" + std::string(57, ' ')},
      {2, "┌" + Repeat("─", 34) + "┐┌" + Repeat("─", 42) + "┐"},
      {3, "│ Erster Artikel                   ↑│ Ein kleines Heft                         │"},
      {4, "│ ──────────────────────────────── ││ für die Tests.                           │"},
      {5, "│ Zweiter Artikel                  ││                                          │"},
      {6, "│ Fehlt                            ││                                          │"},
      {7, list + panel},
      {27, "│                                  ↓│                                          │"},
  });
}

TEST(HeadlessRunTest, DumpHoldsCharactersAndAttributesCellByCell) {
  TempDirectory out;
  std::string dump = (out.Path() / "screen.bin").string();
  ProgramRun run = RunProgram({"--headless", "--input", "Down", "--dump", dump, Klein});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string bytes = ReadFile(dump);
  // 28 rows of 80 cells at two bytes each. It is asserted, not just expected, because the cells
  // are then read by offset.
  ASSERT_EQ(bytes.size(), 4480u);
  // Gives "character/attribute" in decimal for a row and column counted from 1. Cell (3, 3) lies
  // at 160 * 2 + 2 * 2 = 324, with its attribute at 325. The casts matter where char is signed:
  // 211 would otherwise print as -45.
  auto cell = [&](int row, int column) {
    std::size_t offset = static_cast<std::size_t>(160 * (row - 1) + 2 * (column - 1));
    return std::to_string(static_cast<unsigned char>(bytes[offset])) + "/" +
           std::to_string(static_cast<unsigned char>(bytes[offset + 1]));
  };
  // The attribute holds the background in its high four bits and the foreground in the low four:
  // 30 is 1 * 16 + 14 and 62 is 3 * 16 + 14, so the selected entry differs from an ordinary one in
  // its background alone.
  EXPECT_EQ(cell(1, 1), "211/63");
  EXPECT_EQ(cell(3, 3), "69/30");
  EXPECT_EQ(cell(5, 3), "90/62");  // selected after one Down
  EXPECT_EQ(cell(6, 3), "70/28");  // file missing
  EXPECT_EQ(cell(2, 1), "218/31");
}

TEST(HeadlessRunTest, ArticleOpenedByKeyAndByClick) {
  // Four ways to the same article. In the last, the key and the click come in one step, and the
  // click decides: Down would have moved to the second entry, yet the first one opens.
  for (const char* input : {"Enter PgDn", "click:3,10 PgDn", "press:3,10:1 release PgDn", "Down+click:3,10 PgDn"}) {
    SCOPED_TRACE(input);
    ProgramRun run = RunProgram({"--headless", "--input", input, "--text", "-", Klein});
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectRows(run.out, {
        {2, "┌" + Repeat("─", 69) + "EINS.TXT─┐"},
        {3, "│ Zeile 6" + std::string(70, ' ') + "↑"},
        {27, "│ Zeile 30" + std::string(69, ' ') + "↓"},
    });
  }
}

TEST(HeadlessRunTest, WithoutAMouseClicksDoNothing) {
  ProgramRun run = RunProgram({"--headless", "--no-mouse", "--input", "click:3,10 click:1,1", "--text", "-", Klein});
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectRows(run.out, {{3, "│ Erster Artikel                   ↑│ Ein kleines Heft                         │"}});
}

TEST(HeadlessRunTest, LeavingPrintsTheIssueTitle) {
  // By key, by the close symbol's first column, and by its second column after an article has been
  // opened and closed again.
  for (const char* input : {"Esc", "click:1,1", "Enter Esc bclick:1,2"}) {
    SCOPED_TRACE(input);
    TempDirectory out;
    // The screen goes to a file because standard output is compared whole and must hold nothing
    // but the title.
    std::string text = (out.Path() / "screen.txt").string();
    ProgramRun run = RunProgram({"--headless", "--input", input, "--text", text, Klein});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Testheft 1 - Prüfung\n");
    EXPECT_EQ(run.err, "");
    // The standard screen is back, with the title on its first line.
    ExpectRows(ReadFile(text), {{1, "Testheft 1 - Prüfung" + std::string(60, ' ')}, {2, std::string(80, ' ')}});
  }
}

TEST(HeadlessRunTest, ContentsFileProblemsEndWithTheirMessages) {
  // The original's message, then the line that says what was found and where ("@" stands for
  // the issue directory).
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    // `err` is the whole first line with its line end. `hint` goes without the "magazin: " before
    // it and the line end after it, which the comparison adds.
    std::string err, hint;
  };
  const std::vector<Case> cases = {
      {"no contents file", {{"FILE_ID.DIZ", "x\r\n"}}, 1, "Die Datei MAGAZIN.INI konnte nicht gefunden werden...\n",
       "Gesucht in @ nach MAGAZIN.INI"},
      {"format error", {{"MAGAZIN.INI", CrLf({"Titel", "A.TXT Eins", "--"})}}, 1, "Fehler in MAGAZIN.INI...\n",
       "MAGAZIN.INI, Zeile 3: nach dem Dateinamen -- fehlt der Titel"},
      {"a tab for the blank", {{"MAGAZIN.INI", CrLf({"Titel", "", "A.TXT\tEins"})}}, 1, "Fehler in MAGAZIN.INI...\n",
       "MAGAZIN.INI, Zeile 3: zwischen Dateiname und Titel steht ein Tabulator"},
      {"title only", {{"MAGAZIN.INI", CrLf({"Titel"})}}, 3, "Error 62 at pgm-ctr: 1240\n",
       "MAGAZIN.INI, Zeile 1: nach dem Titel des Hefts endet die Datei, es fehlt der erste Eintrag"},
      {"line ends without CR", {{"MAGAZIN.INI", "Titel\nA.TXT Eins\n"}}, 3, "Error 62 at pgm-ctr: 1240\n",
       "MAGAZIN.INI hat Zeilenenden ohne CR: mit --lf lesen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that no contents file is left over from the one before.
    // Its path is known only now, which is why the hints carry a placeholder.
    TempDirectory issue;
    for (const auto& [name, bytes] : c.files) issue.Write(name, bytes);
    ProgramRun run = RunProgram({"--headless", "--input", "Down Esc", issue.Path().string()});
    std::string hint = c.hint;
    if (std::size_t at = hint.find('@'); at != std::string::npos) hint.replace(at, 1, issue.Path().string());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err + "magazin: " + hint + "\n");
    // The Esc in the input would print the title if the menu were reached, so empty output shows
    // that the run ended before it.
    EXPECT_EQ(run.out, "");
  }
}

TEST(HeadlessRunTest, ArticlesOfAConvertedCopyThatWereOpenedAreNamedAfterLeaving) {
  TempDirectory issue;
  issue.Write("MAGAZIN.INI", CrLf({"Titel", "A.TXT Eins", "B.TXT Zwei", "C.TXT Drei", "D.TXT Vier", "E.TXT F\x81nf"}));
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) issue.Write(name, "Zeile\nZeile\n");
  // The literal is split because a hex escape takes in all hex digits that follow, and the "e"
  // would become part of \x9F. This file has proper line ends but UTF-8 text, unlike the four
  // above.
  issue.Write("E.TXT", "Gr\xC3\xBC\xC3\x9F" "e\r\n");
  // Only what the program opened is looked at again: every article, one after the other.
  const std::string all = "Enter Esc Down Enter Esc Down Enter Esc Down Enter Esc Down Enter Esc Esc";
  ProgramRun run = RunProgram({"--headless", "--input", all, issue.Path().string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Titel\n");
  // Three files are named and the rest counted: five opened less three leaves two, the UTF-8 one
  // among them.
  EXPECT_EQ(run.err,
            "magazin: A.TXT hat Zeilenenden ohne CR: mit --lf lesen\n"
            "magazin: B.TXT hat Zeilenenden ohne CR: mit --lf lesen\n"
            "magazin: C.TXT hat Zeilenenden ohne CR: mit --lf lesen\n"
            "magazin: (und 2 weitere Dateien ebenso)\n");
  EXPECT_EQ(RunProgram({"--headless", "--lf", "--utf8", "--input", all, issue.Path().string()}).err, "");
  // B.TXT to D.TXT have the same line ends but were not opened, so they go unmentioned.
  EXPECT_EQ(RunProgram({"--headless", "--input", "Enter Esc Esc", issue.Path().string()}).err,
            "magazin: A.TXT hat Zeilenenden ohne CR: mit --lf lesen\n");
}

TEST(HeadlessRunTest, ProgramNameChoosesTheContentsFile) {
  TempDirectory issue;
  issue.Write("HEFT12.INI", CrLf({"Heft zw\x94lf", "A.TXT Eins"}));
  issue.Write("MAGAZIN.INI", CrLf({"Falsches Heft", "A.TXT Eins"}));
  std::filesystem::path link = issue.Path() / "heft12";
  // The same program under another name. Both contents files are present, so the title printed
  // tells which one was read. The link's lower-case name finds the upper-case file.
  std::filesystem::create_symlink(MAGAZIN_PROGRAM, link);
  ProgramRun run = RunProgram({"--headless", "--input", "Esc", issue.Path().string()}, link.string());
  EXPECT_EQ(run.out, "Heft zwölf\n");
  ProgramRun plain = RunProgram({"--headless", "--input", "Esc", issue.Path().string()});
  EXPECT_EQ(plain.out, "Falsches Heft\n");
}

TEST(HeadlessRunTest, BadCallsEndWithStatusTwoBeforeAnythingRuns) {
  TempDirectory out;
  std::string dump = (out.Path() / "screen.bin").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string message_part;
  };
  // The input is checked whole before its first step runs: "Down" is valid in the first case, and
  // still no dump may appear. Row 29 is one past the last row. A press must be followed directly
  // by its release, whether another step or the end of the input comes instead.
  const std::vector<Case> cases = {
      {{"--headless", "--input", "Down Hoch", "--dump", dump, Klein}, "\"Hoch\""},
      {{"--headless", "--input", "click:29,1", "--dump", dump, Klein}, "\"click:29,1\""},
      {{"--headless", "--input", "press:2,2:1 Down", "--dump", dump, Klein}, "release"},
      {{"--headless", "--input", "press:3,10:1", "--dump", dump, Klein}, "\"press:3,10:1\" muss \"release\" folgen"},
      {{"--headless", "--bunt", Klein}, "--bunt"},
      {{"--headless", "--dump"}, "--dump"},
      {{"--headless", Klein, Klein}, "Heftverzeichnis"},
      {{"--headless", "/gibt/es/nicht"}, "/gibt/es/nicht"},
      {{"--dump", dump, Klein}, "nur mit --headless"},
      {{"--aspect", Klein}, "nur mit --window"},
      {{"--window", "--headless", Klein}, "nicht beide"},
  };
  for (const Case& c : cases) {
    // The leading :: is needed because a plain testing:: finds this program's own namespace of
    // that name first.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProgramRun run = RunProgram(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message_part), std::string::npos) << run.err;
    // The path is shared by all cases, so a dump written by one would make the later ones fail
    // too.
    EXPECT_FALSE(std::filesystem::exists(dump));
  }
  ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Aufruf: magazin"), std::string::npos);
  EXPECT_EQ(RunProgram({"--version"}).status, 0);
}

TEST(HeadlessRunTest, ScreenshotIsTheVgaPicture) {
  TempDirectory out;
  std::string png = (out.Path() / "menu.png").string();
  ProgramRun run = RunProgram({"--headless", "--input", "move:10,70", "--screenshot", png, Klein});
  ASSERT_EQ(run.status, 0) << run.err;
  std::optional<Picture> picture = ReadPng(png);
  // Must hold before the pointer-like accesses below, since reading through an empty optional is
  // undefined.
  ASSERT_TRUE(picture.has_value());
  // Six-bit DAC values are scaled to eight bits by 255 / 63 and rounded: 30 gives 121, 40 gives
  // 162 and 15 gives 61.
  const Rgb title_bar{121, 121, 162};  // DAC entry 3, 30 30 40
  const Rgb white{255, 255, 255};
  const Rgb blue{61, 61, 162};         // DAC entry 1, 15 15 40
  const Rgb pointer{255, 255, 0};      // foreground 13
  // Cells are 9 by 14 pixels, so x 0 to 8 is column 1 and x 9 to 17 is column 2. VGA text mode
  // repeats the eighth pixel column into the ninth for codes 192 to 223 and leaves it blank for
  // others.
  EXPECT_EQ(picture->At(0, 0), white);        // the close symbol's frame
  EXPECT_EQ(picture->At(8, 0), white);        // its ninth column repeats the eighth (code 211)
  EXPECT_EQ(picture->At(17, 0), title_bar);   // code 173 has a blank ninth column
  EXPECT_EQ(picture->At(22, 5), title_bar);   // the blank in column 3
  EXPECT_EQ(picture->At(100, 200), blue);
  for (int x : {0, 359, 719}) EXPECT_EQ(picture->At(x, 399), Rgb{}) << x;  // below row 28: the border
  // Row 10, column 70 starts at x = 69 * 9 = 621 and y = 9 * 14 = 126, so this is pixel (622,
  // 139).
  EXPECT_EQ(picture->At(69 * 9 + 1, 9 * 14 + 13), pointer);  // the pointer's last line, column 1
}

TEST(HeadlessRunTest, EveryOutputGoesToStandardOutputForADash) {
  TempDirectory out;
  for (const char* option : {"--dump", "--text", "--screenshot"}) {
    SCOPED_TRACE(option);
    // `option + 2` skips the two dashes, giving names such as "dump.out".
    const std::string file = (out.Path() / (std::string(option + 2) + ".out")).string();
    // The input does not leave the program, so no issue title joins the picture on standard
    // output.
    ProgramRun to_file = RunProgram({"--headless", "--input", "Down move:5,5", option, file, Klein});
    ProgramRun to_stdout = RunProgram({"--headless", "--input", "Down move:5,5", option, "-", Klein});
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
    // Two empty outputs would also compare equal below.
    EXPECT_FALSE(to_stdout.out.empty());
    EXPECT_EQ(to_stdout.out, ReadFile(file));
    // Looks in the working directory for a file named by the dash itself.
    EXPECT_FALSE(std::filesystem::exists("-"));
  }
}

}  // namespace
}  // namespace magazin
