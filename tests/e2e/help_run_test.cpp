// The help run headless over every screen it can come up on: what it shows, and the screen under
// it given back cell for cell, the pointer too, however it is left.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"

namespace magazin {
namespace {

using testing::Lines;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDirectory;

const std::string Heft = MAGAZIN_EXAMPLES "/heft";
const std::string Regal = MAGAZIN_EXAMPLES "/regal";

// The last screen of a headless run: as --text writes it, its cells and its picture.
struct Screen {
  int status = -1;
  std::vector<std::string> rows;
  std::string dump, png;
};

Screen RunTo(const std::string& path, const std::string& input) {
  TempDirectory out;
  const std::filesystem::path text = out.Path() / "screen.txt", dump = out.Path() / "screen.bin",
                              png = out.Path() / "screen.png";
  const testing::ProgramRun run = RunProgram(
      {"--headless", "--input", input, "--text", text.string(), "--dump", dump.string(), "--screenshot", png.string(), path});
  EXPECT_EQ(run.err, "");
  return {run.status, Lines(ReadFile(text)), ReadFile(dump), ReadFile(png)};
}

std::string Rule(int count) {
  std::string rule;
  for (int i = 0; i < count; ++i) rule += "─";
  return rule;
}

struct Place {
  std::string what;
  std::string path;
  std::string input;  // to get there
  bool prompt = false;  // the search asks for its word: `?` is a letter of it there
};

const std::vector<Place> Places = {
    {"menu", Heft, "Down Down"},
    {"article, paged", Heft, "Down Down Down Enter PgDn"},
    {"article, a word found and marked", Heft, "Down Down Down Enter / f u ß Enter"},
    {"article, search prompt", Heft, "Down Down Enter / w o", true},
    {"shelf", Regal, "Down"},
    {"issue chosen on the shelf", Regal, "End Enter Down Enter"},
};

TEST(HelpRunTest, ShowsItsFrameAndTextOverEveryScreen) {
  for (const Place& place : Places) {
    for (const std::string key : {"F1", "?"}) {
      if (place.prompt && key == "?") continue;
      SCOPED_TRACE(place.what + ", " + key);
      const Screen under = RunTo(place.path, place.input);
      const Screen help = RunTo(place.path, place.input + " " + key);
      ASSERT_EQ(help.status, 0);
      ASSERT_EQ(help.rows.size(), 28u);
      EXPECT_EQ(help.rows[0], under.rows[0]);  // the title bar stays
      EXPECT_EQ(help.rows[1], "┌" + Rule(30) + " Hilfe (F1, ?) " + Rule(33) + "┐");
      EXPECT_EQ(help.rows[27], "└" + Rule(17) + " Weiter mit einer Taste oder einem Klick " + Rule(20) + "┘");
      EXPECT_EQ(help.rows[3], "│ ↑, Links         voriger Eintrag       ↑, ↓             eine Zeile           │");
      EXPECT_EQ(help.rows[12], "│ Klick auf ⊠▕           verlässt das Heft, im Artikel zurück zum Inhalt       │");
      // Every line within the frame, with a blank before its right edge; nothing below row 21.
      for (std::size_t row = 2; row < 27; ++row) {
        EXPECT_TRUE(help.rows[row].starts_with("│ ") && help.rows[row].ends_with(" │")) << help.rows[row];
        if (row >= 21) {
          EXPECT_EQ(help.rows[row], "│" + std::string(78, ' ') + "│");
        }
      }
    }
  }
}

TEST(HelpRunTest, AnyKeyOrClickGivesTheScreenUnderItBackAsItWas) {
  // The pointer stands on the screen throughout, so that its picture is compared too: a key
  // leaves it where it was, a click where it clicked.
  const char* const leaving[] = {"x", "Esc", "F1", "?", "Enter", "click:10,10", "rclick:1,1", "click:1,1"};
  std::map<std::string, Screen> unders;
  for (const Place& place : Places) {
    for (const std::string key : {"F1", "?"}) {
      if (place.prompt && key == "?") continue;
      for (const std::string leave : leaving) {
        SCOPED_TRACE(place.what + ", " + key + " " + leave);
        const bool click = leave.find(':') != std::string::npos;
        const std::string pointer = click ? " move:" + leave.substr(leave.find(':') + 1) : "";
        const std::string to_under = place.input + " move:15,40" + pointer;
        if (!unders.contains(to_under)) unders[to_under] = RunTo(place.path, to_under);
        const Screen& under = unders[to_under];
        const Screen back = RunTo(place.path, place.input + " move:15,40 " + key + " " + leave);
        EXPECT_EQ(back.status, 0);
        EXPECT_TRUE(back.dump == under.dump);
        EXPECT_TRUE(back.png == under.png);
      }
    }
  }
}

TEST(HelpRunTest, TheHelpTakesItsWholePoll) {
  // A click that comes with the key does not act, neither there nor after the help.
  EXPECT_TRUE(RunTo(Heft, "F1+click:4,10 x").dump == RunTo(Heft, "").dump);
  EXPECT_TRUE(RunTo(Heft, "Enter ?+rclick:5,5 x").dump == RunTo(Heft, "Enter").dump);
}

TEST(HelpRunTest, TheSearchPromptTakesAQuestionMarkAsALetter) {
  const Screen typed = RunTo(Heft, "Enter / ? F1 x");
  ASSERT_EQ(typed.rows.size(), 28u);
  EXPECT_EQ(typed.rows[27], "└ Suchen: ?_" + std::string(67, ' ') + "┘");
}

}  // namespace
}  // namespace magazin
