// LHA archives read without libarchive: made at test time with the real tool in each header
// level and method, listed and read back byte for byte, plus damaged and unknown-method copies.
#include "volume/formats/lha_reader.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "tests/volume/tree_reading.h"

namespace magazin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

ReadResult ReadBytes(const std::string& bytes) { return ReadLha(MemorySource({bytes.begin(), bytes.end()}), "HEFT.LZH"); }

// Text with matches farther back than -lh5-'s 8 KiB window reaches, and noise between.
std::string LargeText() {
  std::string text;
  std::uint32_t seed = 777;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::string noise;
  for (int i = 0; i < 20000; ++i) noise += static_cast<char>(next() >> 24);
  for (int round = 0; round < 6; ++round) {
    for (int line = 0; line < 300; ++line) text += "Zeile " + std::to_string(line) + " des Artikels, Runde " + std::to_string(round % 2) + "\r\n";
    text += noise.substr(static_cast<std::size_t>(round) * 1000, 15000);
  }
  return text;
}

struct Made {
  const char* command;  // lha's command letters: a, header level, method (z: stored)
  const char* method;   // what the headers then say
};

const Made Archives[] = {
    {"a0z", "-lh0-"}, {"a1o5", "-lh5-"}, {"a0o5", "-lh5-"}, {"a2o5", "-lh5-"}, {"a2o6", "-lh6-"}, {"a1o7", "-lh7-"},
};

class LhaReaderTest : public ArchivesMadeOnce<LhaReaderTest> {
 public:
  static constexpr const char* Tool = "lha";
  static void Make(const TempDirectory& work) {
    work.Write("heft/GROSS.TXT", LargeText());
    work.Write("heft/SUB/TIEF/X.TXT", "hallo\r\n");
    for (const Made& made : Archives) {
      ASSERT_TRUE(ShellIn(Source(), std::string("lha ") + made.command + " ../" + made.command + ".LZH *"));
    }
  }

 protected:
  static std::string Archive(const Made& made) { return WorkFile(std::string(made.command) + ".LZH"); }
};

TEST_F(LhaReaderTest, EveryLevelAndMethodListsAndReadsTheFilesByteForByte) {
  for (const Made& made : Archives) {
    SCOPED_TRACE(made.command);
    const std::string archive = Archive(made);
    ASSERT_EQ(archive.substr(2, 5), made.method);
    const ReadResult read = ReadBytes(archive);
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    EXPECT_EQ(Listing(*tree), "EINS.TXT\nFILE_ID.DIZ\nGROSS.TXT\nMAGAZIN.INI\nSUB/\nSUB/TIEF/\nSUB/TIEF/X.TXT\nZWEI.TXT\n");
    for (const char* name : {"EINS.TXT", "FILE_ID.DIZ", "GROSS.TXT", "MAGAZIN.INI", "ZWEI.TXT"}) {
      ASSERT_TRUE(ReadsBack(*tree, {name}, Original(name), {1, 4096})) << name;
    }
    EXPECT_EQ(ReadAll(*tree, {"SUB", "TIEF", "X.TXT"}, 7), "hallo\r\n");
    // Without only its final 0 byte the archive is whole: it lists and reads the same.
    ASSERT_EQ(archive.back(), '\0');
    const ReadResult without_end = ReadBytes(archive.substr(0, archive.size() - 1));
    ASSERT_NE(TreeOf(without_end), nullptr) << MessageOf(without_end);
    EXPECT_EQ(Listing(*TreeOf(without_end)), Listing(*tree));
    EXPECT_TRUE(ReadsBack(*TreeOf(without_end), {"GROSS.TXT"}, Original("GROSS.TXT"), {4096}));
  }
}

TEST_F(LhaReaderTest, DamageGivesTheMessageOrAFailedRead) {
  const std::string original = Original("GROSS.TXT");
  for (const Made& made : {Archives[0], Archives[1], Archives[4]}) {
    SCOPED_TRACE(made.command);
    const std::string archive = Archive(made);
    // A flipped byte in the packed data: the same bytes, or a failed read; never wrong bytes.
    const std::size_t data = archive.find("GROSS.TXT") + 200;
    int failed = 0;
    for (std::size_t into = 0; into < 10000; into += 499) {
      std::string damaged = archive;
      damaged[data + into] ^= 0x04;
      const ReadResult read = ReadBytes(damaged);
      if (TreeOf(read) == nullptr) continue;  // the flip hit a header
      const std::string got = ReadAll(*TreeOf(read), {"GROSS.TXT"}, 4096);
      if (got.ends_with("(read -1)")) {
        ++failed;
      } else {
        EXPECT_TRUE(got == original) << "Byte " << into << ": falsch und ohne Fehler";
      }
    }
    EXPECT_GT(failed, 10);
    // Cut anywhere: no bid, a message, or what was left reads or fails; never a crash.
    for (std::size_t size = 0; size < archive.size(); size += size < 1500 ? 1 : 331) {
      const ReadResult read = ReadBytes(archive.substr(0, size));
      if (MemoryTree* tree = TreeOf(read)) {
        ReadAll(*tree, {"GROSS.TXT"}, 4096);
      } else {
        const std::string message = MessageOf(read);
        EXPECT_TRUE(message == "(nullopt)" || message.starts_with("Das Archiv HEFT.LZH ist beschädigt: ")) << message;
      }
    }
  }
}

TEST_F(LhaReaderTest, AnUnknownMethodIsNamedAndOtherBytesGetNoBid) {
  std::string archive = Archive(Archives[3]);  // level 2: no byte sum to keep right
  archive.replace(2, 5, "-lh1-");
  EXPECT_EQ(MessageOf(ReadBytes(archive)),
            "Das Archiv HEFT.LZH lässt sich nicht lesen: EINS.TXT ist mit dem Verfahren -lh1- gepackt, das magazin nicht kennt.");
  EXPECT_EQ(MessageOf(ReadBytes("")), "(nullopt)");
  EXPECT_EQ(MessageOf(ReadBytes(std::string(64, 'x'))), "(nullopt)");
  EXPECT_EQ(MessageOf(ReadBytes(std::string("PK\x03\x04", 4) + std::string(60, '\0'))), "(nullopt)");
}

}  // namespace
}  // namespace magazin
