// A shelf run headless as a user's script runs it: the shelf shown, each issue on it read exactly
// as on its own, the way back to the shelf, and the same shelf from a ZIP.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "test_tools.h"

namespace magazin {
namespace {

using testing::ReadFile;
using testing::LacksTools;
using testing::Lines;

using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDirectory;

const std::string Regal = MAGAZIN_EXAMPLES "/regal";

// A headless run, and the 4480 bytes of its last screen.
struct DumpedRun {
  ProgramRun run;
  std::string dump;
};

DumpedRun Dumped(const std::string& input, const std::string& path) {
  TempDirectory out;
  const std::filesystem::path dump = out.Path() / "screen.bin";
  DumpedRun dumped{RunProgram({"--headless", "--input", input, "--dump", dump.string(), path}), ""};
  dumped.dump = ReadFile(dump);
  EXPECT_EQ(dumped.dump.size(), 4480u) << dumped.run.err;
  return dumped;
}

// The attribute of a cell of a dump, rows and columns from 1.
int AttributeOf(const std::string& dump, int row, int column) {
  return static_cast<unsigned char>(dump.at(static_cast<std::size_t>(160 * (row - 1) + 2 * (column - 1) + 1)));
}

constexpr int SelectedEntryAttribute = 0x3E;  // pale yellow on the greyish blue

TEST(ShelfRunTest, TheShelfListsItsIssuesInNaturalOrder) {
  ProgramRun run = RunProgram({"--headless", "--text", "-", Regal});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 28u) << run.out;
  EXPECT_EQ(lines[0], "⊠▕ regal - 3 Hefte" + std::string(62, ' '));
  const char* const entries[] = {"│ Sektorbote 2/94 - Das Dis HEFT8  ↑│", "│ Sektorbote 3/94 - Das Dis HEFT9  ││",
                                 "│ Sektorbote 4/94 - Das Dis HEFT10 ││"};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines[2 + i].starts_with(entries[i])) << lines[2 + i];
  // The list cuts the titles: the panel names the selected issue in full above its FILE_ID.DIZ.
  EXPECT_TRUE(lines[2].ends_with("│ Sektorbote 2/94 - Das Diskmagazin für    │")) << run.out;
  EXPECT_TRUE(lines[3].ends_with("│ Tüftler                                  │")) << run.out;
  EXPECT_TRUE(lines[4].ends_with("│ HEFT8                                    │")) << run.out;
  EXPECT_NE(lines[7].find("S E K T O R B O T E   2 / 9 4"), std::string::npos) << run.out;
}

// Whatever the reader does inside an issue chosen from the shelf gives the screens, status and
// messages of the same issue read on its own.
TEST(ShelfRunTest, AnIssueChosenReadsAsOnItsOwn) {
  const struct {
    const char* on_shelf;
    const char* issue;
    const char* on_its_own;
  } cases[] = {
      {"Down Enter", "HEFT9", ""},
      {"Down Enter Down Enter PgDn", "HEFT9", "Down Enter PgDn"},
      {"End Space Enter", "HEFT10", "Enter"},
      {"Down Enter Esc End Enter", "HEFT10", ""},  // back on the shelf, another issue
      {"Enter Esc Enter Down", "HEFT8", "Down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on_shelf);
    DumpedRun shelf = Dumped(c.on_shelf, Regal);
    DumpedRun alone = Dumped(c.on_its_own, Regal + "/" + c.issue);
    EXPECT_EQ(shelf.run.status, alone.run.status);
    EXPECT_EQ(shelf.run.out, alone.run.out);
    EXPECT_EQ(shelf.run.err, alone.run.err);
    EXPECT_TRUE(shelf.dump == alone.dump);
  }
}

TEST(ShelfRunTest, LeavingAnIssueComesBackToTheShelfAsItWasLeft) {
  DumpedRun selected = Dumped("Down", Regal);
  for (const char* input : {"Down Enter Esc", "Down Enter Enter Esc Esc", "Down Space click:1,1"}) {
    SCOPED_TRACE(input);
    DumpedRun back = Dumped(input, Regal);
    EXPECT_EQ(back.run.status, 0) << back.run.err;
    EXPECT_EQ(back.run.out, "");  // leaving an issue prints nothing
    EXPECT_EQ(back.run.err, "");
    EXPECT_EQ(AttributeOf(back.dump, 4, 3), SelectedEntryAttribute);
    EXPECT_EQ(AttributeOf(back.dump, 3, 3), AttributeOf(selected.dump, 3, 3));
  }
  // Without the mouse nothing differs at all from the shelf never left.
  EXPECT_TRUE(Dumped("Down Enter Esc", Regal).dump == selected.dump);
}

TEST(ShelfRunTest, LeavingTheShelfPrintsItsTitleLine) {
  for (const char* input : {"Esc", "Down Enter Esc Esc", "click:1,1"}) {
    SCOPED_TRACE(input);
    ProgramRun run = RunProgram({"--headless", "--input", input, Regal});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "regal - 3 Hefte\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(ShelfRunTest, AZipOfTheShelfOpensTheSame) {
  if (LacksTools({"7z"})) return;
  TempDirectory out;
  const std::filesystem::path zip = out.Path() / "REGAL.ZIP";
  const std::string pack = "cd '" MAGAZIN_EXAMPLES "' && 7z a -tzip '" + zip.string() + "' regal >/dev/null 2>&1";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  for (const char* input : {"", "Down", "Down Enter", "End Enter Enter", "Down Enter Esc", "Esc"}) {
    SCOPED_TRACE(input);
    DumpedRun directory = Dumped(input, Regal);
    DumpedRun packed = Dumped(input, zip.string());
    EXPECT_EQ(packed.run.status, directory.run.status) << packed.run.err;
    EXPECT_EQ(packed.run.out, directory.run.out);
    EXPECT_EQ(packed.run.err, directory.run.err);
    EXPECT_TRUE(packed.dump == directory.dump);
  }
  // PATH/INNER still opens one issue straight away.
  EXPECT_TRUE(Dumped("", zip.string() + "/regal/heft9").dump == Dumped("", Regal + "/HEFT9").dump);
}

TEST(ShelfRunTest, SortedByDateFromADirectoryAndFromAZipAlike) {
  if (LacksTools({"7z"})) return;
  // A copy of the shelf whose contents files were changed in the order HEFT10, HEFT8, HEFT9.
  TempDirectory out;
  const std::filesystem::path shelf = out.Path() / "regal";
  std::filesystem::copy(Regal, shelf, std::filesystem::copy_options::recursive);
  const auto now = std::filesystem::file_time_type::clock::now();
  const std::pair<const char*, int> days_ago[] = {{"HEFT10", 30}, {"HEFT8", 20}, {"HEFT9", 10}};
  for (const auto& [folder, days] : days_ago) {
    std::filesystem::last_write_time(shelf / folder / "MAGAZIN.INI", now - std::chrono::hours(24 * days));
  }
  const std::filesystem::path zip = out.Path() / "REGAL.ZIP";
  const std::string pack = "cd '" + out.Path().string() + "' && 7z a -tzip '" + zip.string() + "' regal >/dev/null 2>&1";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  const ProgramRun sorted = RunProgram({"--headless", "--input", "s", "--text", "-", shelf.string()});
  const std::vector<std::string> lines = Lines(sorted.out);
  ASSERT_EQ(lines.size(), 28u) << sorted.err;
  EXPECT_TRUE(lines[2].starts_with("│ Sektorbote 4/94 - Das Dis HEFT10 ↑│")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("│ Sektorbote 2/94 - Das Dis HEFT8  ││")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("│ Sektorbote 3/94 - Das Dis HEFT9  ││")) << lines[4];
  for (const char* input : {"s", "s Up Enter", "s s"}) {
    SCOPED_TRACE(input);
    EXPECT_TRUE(Dumped(input, zip.string()).dump == Dumped(input, shelf.string()).dump);
  }
}

}  // namespace
}  // namespace magazin
