// Names and lines from an issue reach standard output and standard error as text, never as
// controls: a folder named to retitle the terminal, a contents file whose lines write the
// clipboard, through --grep, --export-text and the hints after a run, in UTF-8 and in ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_machine.h"

namespace magazin {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDirectory;

const fs::path Klein = MAGAZIN_FIXTURES "/klein";

// Whether the output holds a byte or character a terminal would act on: C0 but the line feed,
// DEL, and C1 (as a byte in ASCII output, as a character in UTF-8 output).
std::string ControlIn(const std::string& output, bool utf8) {
  for (std::size_t at = 0; at < output.size(); ++at) {
    const auto byte = static_cast<unsigned char>(output[at]);
    const bool c1 = utf8 ? byte == 0xC2 && at + 1 < output.size() &&
                               static_cast<unsigned char>(output[at + 1]) < 0xA0
                         : byte >= 0x80 && byte < 0xA0;
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || c1) return ::testing::PrintToString(output.substr(at, 8));
  }
  return {};
}

TEST(HostileNamesTest, NoNameOrLineFromAnIssueControlsTheTerminal) {
  TempDirectory top;
  const std::string hostile = "HEFT1\x1B]0;TITEL\x07\x1B[2J\xC2\x9B" "31m\x9B" "32m\x1B]52;c;QUJD\x07";
  const fs::path shelf = top.Path() / "regal";
  for (const std::string& folder : {hostile, std::string("HEFT2")}) {
    fs::create_directories(shelf / folder);
    for (const auto& entry : fs::directory_iterator(Klein)) fs::copy(entry.path(), shelf / folder);
  }
  // An article with line feeds alone: a hint names it, after the folder.
  top.Write("regal/" + hostile + "/EINS.TXT", "Titel\nZeile 1\nZeile 2\n");
  // A contents file whose faulty line the hint quotes.
  top.Write("heft/MAGAZIN.INI", "Testheft\r\n\x1B]52;c;QUJD\x07\x9B" "2J.TXT\r\n");
  const std::string issue = (top.Path() / "heft").string();

  const std::vector<std::vector<std::string>> calls = {
      {"--grep", "Zeile", shelf.string()},
      {"--export-text", "-", shelf.string()},
      {"--headless", "--input", "Enter", issue},
      {"--export-text", "-", issue},
  };
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
    const bool utf8 = std::string(locale).ends_with("UTF-8");
    std::vector<std::string> environment;
    for (const std::string& variable : testing::Utf8Environment()) {
      if (!variable.starts_with("LC_") && !variable.starts_with("LANG=")) environment.push_back(variable);
    }
    environment.emplace_back(locale);
    for (const std::vector<std::string>& call : calls) {
      SCOPED_TRACE(::testing::PrintToString(call) + " " + locale);
      const ProgramRun run = RunProgram(call, MAGAZIN_PROGRAM, environment);
      // Each call printed the hostile text somewhere, and only ever shown.
      EXPECT_NE((run.out + run.err).find("52;c;QUJD"), std::string::npos) << run.out << run.err;
      EXPECT_EQ(ControlIn(run.out, utf8), "") << run.out;
      EXPECT_EQ(ControlIn(run.err, utf8), "") << run.err;
    }
  }
}

}  // namespace
}  // namespace magazin
