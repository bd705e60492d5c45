// The search in the viewer run headless on the sample issue: screens as text, cells as dumped.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "program/core/look.h"
#include "fake_machine.h"

namespace magazin {
namespace {

using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDirectory;

// Plays scripted keys through complete runs of the program and judges the last screen each one
// leaves. RunHeft starts a run in its own temporary directory and loads the text and the cell dump
// into a Screen. The text rows give readable comparisons, while the dump also shows colours, which
// is how marks are found. Some tests compare two runs byte for byte, so the same input must give
// the same screen.
const std::string Heft = MAGAZIN_EXAMPLES "/heft";
const std::string OpenKurs = "Down Down Down Enter";  // the Pascal course, 159 lines

struct Screen {
  std::vector<std::string> rows;  // as --text writes them
  std::string dump;               // as --dump writes it
  int Attribute(int row, int column) const {
    // Each cell is a character byte followed by its attribute, hence the + 1. The cast keeps
    // attributes above 127 from turning negative where char is signed.
    return static_cast<unsigned char>(dump[static_cast<std::size_t>(CellOffset(row, column) + 1)]);
  }
};

Screen RunHeft(const std::string& input) {
  TempDirectory out;
  const std::string dump = (out.Path() / "screen.bin").string();
  const std::string text = (out.Path() / "screen.txt").string();
  ProgramRun run = RunProgram({"--headless", "--input", input, "--dump", dump, "--text", text, Heft});
  EXPECT_EQ(run.status, 0) << run.err;
  Screen screen;
  std::ifstream text_file(text, std::ios::binary);
  for (std::string row; std::getline(text_file, row);) screen.rows.push_back(row);
  std::ifstream dump_file(dump, std::ios::binary);
  std::stringstream bytes;
  bytes << dump_file.rdbuf();
  screen.dump = bytes.str();
  // ASSERT macros need a function returning void, so a wrong size is only recorded here and
  // callers check again before indexing.
  EXPECT_EQ(screen.rows.size(), 28u);
  EXPECT_EQ(screen.dump.size(), static_cast<std::size_t>(VideoBytes));
  return screen;
}

// Takes a string because "─" is several bytes in UTF-8 and does not fit the fill character of
// std::string.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(SearchRunTest, FoundLineAtTheTopWithTheWordMarked) {
  struct Case {
    std::string input;
    int row;             // where the line found stands
    std::string line;    // as --text shows that row
    // Counted in screen cells, not bytes. The text starts at column 3, after the edge and a space:
    // "fuß" is at character 39 of `kopf`, so its mark starts at column 41.
    int column, length;  // of the mark
    std::string bottom;  // row 28 between the corners
  };
  const std::string edge = Repeat("─", 78);
  const std::string kopf = "kopfgesteuerte Schleife WHILE und die fußgesteuerte Schleife REPEAT. Wir     ↑";
  const std::string wrapped = " Wieder von vorn" + std::string(62, ' ');
  const std::vector<Case> cases = {
      {"/ f u ß Enter", 3, kopf, 41, 3, edge},
      {"/ F U ß Enter n", 3, "3. Die fußgesteuerte Schleife REPEAT" + std::string(41, ' ') + "↑", 10, 3, edge},
      {"/ f u ß Enter n n", 3, kopf, 41, 3, wrapped},
      // The last page: line 140 of 159 goes no higher than row 8.
      {"/ Ü B U N G Enter", 8,
       "Mit etwas Übung wird Ihnen die Wahl bald leichtfallen." + std::string(23, ' ') + "│", 13, 5, edge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Screen screen = RunHeft(OpenKurs + " " + c.input);
    ASSERT_EQ(screen.rows.size(), 28u);
    EXPECT_EQ(screen.rows[static_cast<std::size_t>(c.row - 1)], "│ " + c.line);
    EXPECT_EQ(screen.rows[27], "└" + c.bottom + "┘");
    // Goes through the whole inside of the frame, so a mark left behind by an earlier hit fails
    // too.
    for (int row = 3; row <= 27; ++row) {
      for (int column = 2; column <= 79; ++column) {
        const bool marked = row == c.row && column >= c.column && column < c.column + c.length;
        ASSERT_EQ(screen.Attribute(row, column), marked ? look::SearchMarkAttribute : look::TextAttribute)
            << "row " << row << " column " << column;
      }
    }
  }
}

TEST(SearchRunTest, WordNotFoundLeavesThePage) {
  const Screen screen = RunHeft(OpenKurs + " PgDn / x y z q Enter");
  const Screen before = RunHeft(OpenKurs + " PgDn");
  for (std::size_t row = 3; row <= 27; ++row) EXPECT_EQ(screen.rows[row - 1], before.rows[row - 1]) << "row " << row;
  EXPECT_EQ(screen.rows[27], "└ Nicht gefunden: xyzq" + std::string(57, ' ') + "┘");
  // The first 27 rows with their attributes, so a stray mark would show even where the text
  // agrees. Row 28 is left out because it carries the message.
  EXPECT_EQ(screen.dump.substr(0, CellOffset(28, 1)), before.dump.substr(0, CellOffset(28, 1)));
}

TEST(SearchRunTest, CancelledPromptLeavesTheScreenAsBefore) {
  for (const std::string& before : {OpenKurs + " PgDn", OpenKurs + " / f u ß Enter"}) {
    // Esc drops a word already typed; Enter on an empty word, or on one erased again, counts as
    // cancelling too. The full dumps are compared, so the prompt must also be gone from row 28.
    for (const char* cancel : {"/ a b Esc", "/ Enter", "/ x Backspace Enter"}) {
      SCOPED_TRACE(before + " then " + cancel);
      EXPECT_EQ(RunHeft(before + " " + cancel).dump, RunHeft(before).dump);
    }
  }
}

// 64-bit FNV-1a of a dump. The ones below were recorded before the viewer had its search; a
// change meant to alter these screens records them anew.
std::uint64_t Fingerprint(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  // Without the cast a negative char would be sign-extended and flip the upper bits of the hash.
  // The product is meant to wrap at 64 bits.
  for (char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3;
  return hash;
}

TEST(SearchRunTest, WithoutSearchingTheScreensAreAsBefore) {
  struct Case {
    std::string input;
    std::uint64_t fingerprint;
  };
  // The inputs press n and N but never /, so these keys must do nothing while no word has been
  // searched.
  const std::vector<Case> cases = {
      {"Down Down Enter PgDn Down n End Up Home PgDn PgUp x Esc Down Down Down Down Down Enter Space Enter n N "
       "click:25,40 click:5,40 Down+click:20,5 n",
       0x6dc95c111a02bd9d},
      {"Down Down Down Down Down Enter End n Up Up n rclick:10,10 Down Enter click:26,40 n Backspace Up Enter n",
       0xd51b998d2e861ae4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Screen screen = RunHeft(c.input);
    // A differing hash does not say where the screens differ, so the rows are printed with the
    // failure.
    EXPECT_EQ(Fingerprint(screen.dump), c.fingerprint) << testing::ScreenLines(screen.rows);
  }
}

}  // namespace
}  // namespace magazin
