// The environment block, the program's path in it, and the PSP word that points at it.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "volume/directory_volume.h"

namespace magazin {
namespace {

// The bytes of a string literal, zero bytes within it included, the one ending it left out.
template <std::size_t N>
std::vector<std::uint8_t> Bytes(const char (&text)[N]) {
  return std::vector<std::uint8_t>(text, text + N - 1);
}

TEST(EnvironmentBlockTest, Layout) {
  EXPECT_EQ(BuildEnvironmentBlock({"PATH=C:\\DOS", "PROMPT=$P$G"}, "C:\\HEFT\\MAGAZIN.EXE"),
            Bytes("PATH=C:\\DOS\0PROMPT=$P$G\0\0\1\0C:\\HEFT\\MAGAZIN.EXE\0"));
  // Neither an empty string nor one without "=" is a variable; an empty value is.
  EXPECT_EQ(BuildEnvironmentBlock({"", "KAPUTT", "A=", "=B", "X=1=2"}, "C:\\M"),
            Bytes("A=\0=B\0X=1=2\0\0\1\0C:\\M\0"));
  EXPECT_EQ(BuildEnvironmentBlock({}, "C:\\M"), Bytes("\0\1\0C:\\M\0"));
}

TEST(EnvironmentBlockTest, AHugeEnvironmentIsCutBeforeThePath) {
  std::vector<std::string> variables;
  for (int i = 0; i < 100; ++i) {
    std::string variable = "V" + std::to_string(i) + "=";
    variable.resize(1000, static_cast<char>('a' + i % 26));
    variables.push_back(variable);
  }
  const std::string path = "C:\\HEFT\\MAGAZIN.EXE";
  std::vector<std::uint8_t> block = BuildEnvironmentBlock(variables, path);

  const std::vector<std::uint8_t> mark = {0, 0, 1, 0};
  auto found = std::search(block.begin(), block.end(), mark.begin(), mark.end());
  ASSERT_NE(found, block.end());
  std::size_t mark_at = static_cast<std::size_t>(found - block.begin());
  EXPECT_LE(mark_at + mark.size(), 32768u);
  EXPECT_GT(mark_at, 20000u) << "the variables that fit are kept";

  // What is kept is whole variables, the first ones, in order; then the path.
  std::string kept(block.begin(), found + 1);
  std::string expected;
  for (const std::string& variable : variables) {
    if (expected.size() + variable.size() + 1 > kept.size()) break;
    expected += variable + '\0';
  }
  EXPECT_TRUE(kept == expected);
  EXPECT_EQ(std::string(found + 4, block.end()), path + '\0');
}

TEST(DosProgramPathTest, FromArgv0AndTheCurrentDirectory) {
  struct Case {
    const char* argv0;
    const char* directory;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"./build/magazin", "/home/u/src", "C:\\HOME\\U\\SRC\\BUILD\\MAGAZIN"},
      {"build/magazin", "/home/u/src", "C:\\HOME\\U\\SRC\\BUILD\\MAGAZIN"},
      {"../bin/heft12", "/home/u/src", "C:\\HOME\\U\\BIN\\HEFT12"},
      {"./a/./b/../heft12", "/home/u/", "C:\\HOME\\U\\A\\HEFT12"},
      {"../../../../heft12", "/home/u", "C:\\HEFT12"},
      {"heft12", "/home/u/src", "C:\\HEFT12"},
      {"/usr/local/bin/Magazin", "/home/u", "C:\\USR\\LOCAL\\BIN\\MAGAZIN"},
      {"//opt//heft/./x", "/home/u", "C:\\OPT\\HEFT\\X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.argv0) + " in " + c.directory);
    EXPECT_EQ(DosProgramPath(c.argv0, c.directory), c.path);
  }
}

TEST(DosMemoryTest, ThePspPointsAtTheEnvironmentBlock) {
  std::vector<std::uint8_t> block = BuildEnvironmentBlock({"COMSPEC=C:\\COMMAND.COM"}, "C:\\MAGAZIN.EXE");
  Dos dos(std::make_shared<DirectoryVolume>("."), block);
  std::uint16_t psp = dos.GetPspSegment();
  std::uint16_t environment = dos.ReadMemoryWord(psp, Dos::PspEnvironmentOffset);
  EXPECT_EQ(environment, Dos::EnvironmentSegment);
  std::vector<std::uint8_t> read;
  for (std::size_t i = 0; i < block.size(); ++i) {
    read.push_back(dos.ReadMemory(environment, static_cast<std::uint16_t>(i)));
  }
  EXPECT_EQ(read, block);
  // The same bytes by another segment:offset pair.
  EXPECT_EQ(dos.ReadMemory(static_cast<std::uint16_t>(environment + 1), 0), block[16]);
}

}  // namespace
}  // namespace magazin
