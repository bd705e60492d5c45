// --weiter run headless as a reader over many evenings runs it: a run left, the next one's first
// screen the screen it was left at; a changed issue from the start; without it, nothing touched.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "test_tools.h"

namespace magazin {
namespace {

using testing::LacksTools;
using testing::ProgramRun;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDirectory;

const std::string Heft = MAGAZIN_EXAMPLES "/heft";
const std::string Regal = MAGAZIN_EXAMPLES "/regal";

// Runs with their state in a directory of their own.
class WeiterRunTest : public ::testing::Test {
 protected:
  std::vector<std::string> Environment(bool weiter_variable = false) const {
    std::vector<std::string> environment = testing::Utf8Environment();
    std::erase_if(environment, [](const std::string& v) {
      return v.starts_with("XDG_STATE_HOME=") || v.starts_with("HOME=") || v.starts_with("MAGAZIN_WEITER=");
    });
    environment.push_back("XDG_STATE_HOME=" + (home_.Path() / "state").string());
    environment.push_back("HOME=" + home_.Path().string());
    if (weiter_variable) environment.push_back("MAGAZIN_WEITER=1");
    return environment;
  }
  // The last screen's cells of a headless run.
  std::string Dump(std::vector<std::string> arguments, const std::string& input, bool weiter_variable = false) const {
    TempDirectory out;
    const std::filesystem::path dump = out.Path() / "screen.bin";
    arguments.insert(arguments.begin(), {"--headless", "--input", input, "--dump", dump.string()});
    const ProgramRun run = RunProgram(arguments, MAGAZIN_PROGRAM, Environment(weiter_variable));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return ReadFile(dump);
  }
  std::filesystem::path StateFile() const { return home_.Path() / "state" / "magazin" / "weiter"; }

  TempDirectory home_;
};

TEST_F(WeiterRunTest, TheNextRunStartsAtTheScreenTheLastWasLeftAt) {
  const struct {
    std::string what, path, input;
    std::string next;  // what the next run's first screen equals, as a run without --weiter gets there
  } cases[] = {
      {"an article, paged and scrolled", Heft, "Down Down Down Enter PgDn Down PgDn", "Down Down Down Enter PgDn Down PgDn"},
      {"the menu, scrolled to its end", Heft, "End", "End"},
      {"left with Esc from an article and the menu", Heft, "Down Enter Esc Esc", "Down"},
      {"left with the close symbol", Heft, "Down Down Enter click:1,1 click:1,1", "Down Down"},
      {"an issue of the shelf", Regal, "Down Enter Down Enter PgDn", "Down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home_.Path() / "state");
    const std::string left = Dump({"--weiter", c.path}, c.input);
    EXPECT_TRUE(std::filesystem::is_regular_file(StateFile()));
    const std::string next = Dump({"--weiter", c.path}, "");
    EXPECT_TRUE(next == Dump({c.path}, c.next));
    if (c.path == Regal) {
      // On the shelf, the issue last read is selected; in it, the reader is where it was left.
      EXPECT_TRUE(Dump({"--weiter", c.path}, "Enter") == left);
    } else if (c.input.find("Esc") == std::string::npos && c.input.find("click") == std::string::npos) {
      EXPECT_TRUE(next == left);
    }
    // And once more: a run that changes nothing keeps the place.
    EXPECT_TRUE(Dump({"--weiter", c.path}, "") == next);
  }
}

TEST_F(WeiterRunTest, AChangedIssueStartsFromTheBeginning) {
  TempDirectory copy;
  std::filesystem::copy(Heft, copy.Path(), std::filesystem::copy_options::recursive);
  const std::string issue = copy.Path().string();
  const std::string fresh = Dump({issue}, "");
  EXPECT_FALSE(Dump({"--weiter", issue}, "Down Enter PgDn") == fresh);
  EXPECT_FALSE(Dump({"--weiter", issue}, "") == fresh);
  // Another contents file: the same bytes but one more separator at its end.
  std::ofstream(copy.Path() / "MAGAZIN.INI", std::ios::app | std::ios::binary) << "-\r\n";
  const std::string changed = Dump({issue}, "");
  EXPECT_TRUE(Dump({"--weiter", issue}, "") == changed);
}

TEST_F(WeiterRunTest, TheVariableTurnsItOnAndWithoutItNothingIsReadOrWritten) {
  const std::string fresh = Dump({Heft}, "");
  const std::string article = Dump({"--weiter", Heft}, "Down Enter PgDn");
  const std::string kept = ReadFile(StateFile());
  ASSERT_FALSE(kept.empty());
  // Without it the run starts as ever and leaves the book as it was, though it moves elsewhere.
  EXPECT_TRUE(Dump({Heft}, "") == fresh);
  EXPECT_TRUE(Dump({Heft}, "End") != fresh);
  EXPECT_EQ(ReadFile(StateFile()), kept);
  // MAGAZIN_WEITER=1 is --weiter.
  EXPECT_TRUE(Dump({Heft}, "", true) == article);

  // A trace of every file the run names: none in the state directory, nothing written.
  if (LacksTools({"strace"})) return;
  if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "übersprungen: strace darf hier kein ptrace";
  const std::filesystem::path trace = home_.Path() / "trace.txt";
  // The leak checker of a sanitizer build refuses to run under ptrace; leaks are not the point here.
  std::string command = "strace -f -qq -e trace=%file -o '" + trace.string() + "' env -i";
  for (const std::string& variable : Environment()) command += " '" + variable + "'";
  command += " ASAN_OPTIONS=detect_leaks=0 " MAGAZIN_PROGRAM " --headless --input 'Down Enter PgDn' '" + Heft + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream lines(trace);
  int named = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("execve(") != std::string::npos) continue;  // the command line names the directory
    ++named;
    EXPECT_EQ(line.find(home_.Path().string()), std::string::npos) << line;
  }
  EXPECT_GT(named, 0);  // the trace saw the run
  EXPECT_EQ(ReadFile(StateFile()), kept);
}

TEST_F(WeiterRunTest, TheBookIsWrittenWholeOrNotAtAll) {
  // A book that cannot be written (its directory a file): the run ends as ever, says why, and
  // nothing else is left behind.
  std::filesystem::create_directories(home_.Path() / "state");
  std::ofstream(home_.Path() / "state" / "magazin") << "kein Verzeichnis";
  TempDirectory out;
  const ProgramRun run = RunProgram({"--headless", "--weiter", "--input", "Down", Heft}, MAGAZIN_PROGRAM, Environment());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("Die Lesestelle kann nicht in "), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(home_.Path() / "state" / "magazin"), "kein Verzeichnis");

  // A damaged book: what reads is used, the rest passed over, and what is written is whole.
  std::filesystem::remove(home_.Path() / "state" / "magazin");
  std::filesystem::create_directories(StateFile().parent_path());
  std::ofstream(StateFile(), std::ios::binary) << "magazin-weiter 1\nI kaputt\n\x01\x02\nS %zz x\n";
  const std::string menu = Dump({"--weiter", Heft}, "End");
  EXPECT_TRUE(Dump({"--weiter", Heft}, "") == menu);
  const std::string book = ReadFile(StateFile());
  EXPECT_TRUE(book.starts_with("magazin-weiter 1\nI ")) << book;
  EXPECT_EQ(std::count(book.begin(), book.end(), '\n'), 2) << book;
  for (const auto& entry : std::filesystem::directory_iterator(StateFile().parent_path())) {
    EXPECT_EQ(entry.path().filename(), "weiter");  // no temporary file left
  }
}

}  // namespace
}  // namespace magazin
