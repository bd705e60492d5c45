// An issue whose files are links, run as a user runs it: what a link inside the issue leads to is
// shown, and nothing that lies outside the issue, through a file, a directory or /proc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_machine.h"

namespace magazin {
namespace {

namespace fs = std::filesystem;
using testing::CrLf;
using testing::RunProgram;
using testing::TempDirectory;

TEST(IssueLinksTest, TheScreenShowsNothingFromOutsideTheIssue) {
  TempDirectory outer;
  outer.Write("draussen/PASSWD", "Streng vertraulich\r\n");
  const fs::path issue = outer.Write("heft/ECHT.TXT", "Drinnen gelesen\r\n").parent_path();
  fs::create_symlink("ECHT.TXT", issue / "DRIN.TXT");
  fs::create_symlink("../draussen/PASSWD", issue / "GEHEIM.TXT");
  fs::create_directory_symlink(outer.Path() / "draussen", issue / "DLINK");
  fs::create_symlink("/proc/self/environ", issue / "ENV.TXT");
  outer.Write("heft/MAGAZIN.INI", CrLf({"Heft mit Links", "DRIN.TXT Drinnen", "GEHEIM.TXT Geheim",
                                        "DLINK\\PASSWD Verzeichnis", "ENV.TXT Umgebung"}));
  std::vector<std::string> environment = testing::Utf8Environment();
  environment.emplace_back("GEHEIMNIS=vertraulich");

  struct Case {
    const char* input;  // Enter on one entry of the menu
    const char* shown;  // a line of the article, or nothing when the entry is missing
  };
  const std::vector<Case> cases = {
      {"Enter", "Drinnen gelesen"},
      {"Down Enter", nullptr},
      {"Down Down Enter", nullptr},
      {"Down Down Down Enter", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    testing::ProgramRun run =
        RunProgram({"--headless", "--input", c.input, "--text", "-", issue.string()}, MAGAZIN_PROGRAM, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("vertraulich"), std::string::npos) << run.out;
    if (c.shown != nullptr) {
      EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    } else {
      EXPECT_NE(run.out.find("Umgebung"), std::string::npos) << "the menu stays: " << run.out;
    }
  }
}

}  // namespace
}  // namespace magazin
