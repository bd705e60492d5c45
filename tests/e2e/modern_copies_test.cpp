// Copies of an issue made in later times, read as the original: line ends converted to LF alone
// (--lf), text converted to UTF-8 (--utf8), and both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/code_page_437.h"

namespace magazin {
namespace {

using testing::ReadFile;

using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDirectory;

const std::filesystem::path Klein = MAGAZIN_FIXTURES "/klein";

// Every file of the small issue, passed through `convert`, into `copy`.
void CopyConverted(const TempDirectory& copy, const std::function<std::string(const std::string&)>& convert) {
  for (const auto& entry : std::filesystem::directory_iterator(Klein)) {
    copy.Write(entry.path().filename().string(), convert(ReadFile(entry.path())));
  }
}

std::string LineFeedsOnly(const std::string& bytes) {
  std::string converted;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) converted += bytes[i];
  }
  return converted;
}

// As a converter of today makes it: the characters above 127 in UTF-8, the rest as it was.
std::string Utf8(const std::string& bytes) {
  std::string converted;
  for (char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    converted += code < 128 ? std::string(1, byte) : std::string(Cp437Character(code));
  }
  return converted;
}

// The ends of a few steps through the issue (the menu, an article, another): status and screen.
std::vector<std::string> Screens(const std::vector<std::string>& options, const std::filesystem::path& issue) {
  std::vector<std::string> screens;
  for (const char* input : {"", "Enter", "Down Down Enter"}) {
    std::vector<std::string> arguments = {"--headless", "--input", input, "--text", "-"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(issue.string());
    const ProgramRun run = RunProgram(arguments);
    screens.push_back("status " + std::to_string(run.status) + "\n" + run.out);
  }
  return screens;
}

TEST(ModernCopiesTest, AConvertedCopyShowsWhatTheOriginalShows) {
  const std::vector<std::string> original = Screens({}, Klein);
  ASSERT_EQ(original.size(), 3u);
  ASSERT_EQ(original[0].substr(0, 9), "status 0\n");
  ASSERT_NE(original[0], original[1]) << "the article is a screen of its own";
  ASSERT_NE(original[1], original[2]);

  TempDirectory lf, utf8, both;
  CopyConverted(lf, LineFeedsOnly);
  CopyConverted(utf8, Utf8);
  CopyConverted(both, [](const std::string& bytes) { return Utf8(LineFeedsOnly(bytes)); });

  EXPECT_EQ(Screens({"--lf"}, lf.Path()), original);
  EXPECT_EQ(Screens({"--utf8"}, utf8.Path()), original);
  EXPECT_EQ(Screens({"--utf8", "--lf"}, both.Path()), original);
  // Without the options the copies read otherwise: the conversion is what the options undo.
  EXPECT_NE(Screens({}, utf8.Path())[0], original[0]);
  EXPECT_NE(Screens({}, lf.Path())[0], original[0]);
  // The original read with --lf is unchanged: CR LF stays one line end.
  EXPECT_EQ(Screens({"--lf"}, Klein), original);
}

}  // namespace
}  // namespace magazin
