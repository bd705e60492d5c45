// LHA archives read without libarchive: made at test time with the real tool in each header
// level and method, listed and read back byte for byte, plus damaged and unknown-method copies.
#include "volume/lha_reader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fake_machine.h"

namespace magazin {
namespace {

using testing::TempDirectory;
namespace fs = std::filesystem;

// Packs a sample issue once per suite with the lha tool, in six pairings of header level and
// method, then gives the archives' bytes to ReadLha and compares the resulting tree with the files
// that went in. ShellIn and FileBytes make and load the archives, TreeOf and MessageOf tell a
// read's three outcomes apart, and ListInto and ReadAll turn a tree into text. The tests share one
// work directory through a static pointer. It stays null where lha is missing, and SetUp then
// skips each test before Archive or Original would dereference it.
const std::string Klein = MAGAZIN_FIXTURES "/klein";

bool HaveLha() { return std::system("command -v lha >/dev/null 2>&1") == 0; }

bool ShellIn(const fs::path& directory, const std::string& command) {
  return std::system(("cd '" + directory.string() + "' && " + command + " </dev/null >/dev/null 2>&1").c_str()) == 0;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using Read = std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>>;

Read ReadBytes(const std::string& bytes) { return ReadLha(MemorySource({bytes.begin(), bytes.end()}), "HEFT.LZH"); }

std::string MessageOf(const Read& read) {
  if (!read) return "(nullopt)";
  if (const auto* message = std::get_if<std::string>(&*read)) return *message;
  return "(tree)";
}

// The pointer is borrowed from `read`, which still owns the tree, so the Read must outlive each
// use of it.
MemoryTree* TreeOf(const Read& read) {
  if (!read || !std::holds_alternative<std::unique_ptr<MemoryTree>>(*read)) return nullptr;
  return std::get<std::unique_ptr<MemoryTree>>(*read).get();
}

void ListInto(Volume& volume, const VolumePath& directory, std::string& text) {
  const std::vector<VolumeEntry>* entries = volume.List(directory);
  if (entries == nullptr) return;
  for (const VolumeEntry& entry : *entries) {
    VolumePath path = directory;
    path.push_back(entry.name);
    std::string name;
    for (const std::string& part : path) name += (name.empty() ? "" : "/") + part;
    text += name + (entry.kind == EntryKind::Directory ? "/" : "") + "\n";
    if (entry.kind == EntryKind::Directory) ListInto(volume, path, text);
  }
}

// Bytes that arrived before a failure stay in front of "(read -1)", so a caller recognises a
// failed read by how the text ends.
std::string ReadAll(Volume& volume, const VolumePath& path, std::size_t block) {
  int error = 0;
  std::unique_ptr<VolumeFile> file = volume.Open(path, error);
  if (!file) return "(error " + std::to_string(error) + ")";
  std::string text;
  std::vector<char> buffer(block);
  for (;;) {
    const std::ptrdiff_t got = file->Read(buffer.data(), buffer.size());
    if (got < 0) return text + "(read -1)";
    if (got == 0) return text;
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// Text with matches farther back than -lh5-'s 8 KiB window reaches, and noise between.
std::string LargeText() {
  std::string text;
  std::uint32_t seed = 777;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::string noise;
  // The fixed seed gives the same noise on each run. The top byte is taken because the low bits of
  // such a generator repeat after short periods.
  for (int i = 0; i < 20000; ++i) noise += static_cast<char>(next() >> 24);
  for (int round = 0; round < 6; ++round) {
    for (int line = 0; line < 300; ++line) text += "Zeile " + std::to_string(line) + " des Artikels, Runde " + std::to_string(round % 2) + "\r\n";
    // A round is 9790 bytes of lines and 15000 of noise, and its slice starts 1000 further on. A
    // noise byte therefore recurs 24790 - 1000 = 23790 bytes later, out of reach of an 8 KiB
    // window but within 32 KiB. The last slice, 5000 + 15000, ends exactly at the noise's 20000
    // bytes.
    text += noise.substr(static_cast<std::size_t>(round) * 1000, 15000);
  }
  return text;
}

struct Made {
  const char* command;  // lha's command letters: a, header level, method (z: stored)
  const char* method;   // what the headers then say
};

// Tests also pick rows by index: 0, 1 and 4 for damage, one of each header level, and 3 for the
// unknown method. A row put in between would change what they test.
const Made Archives[] = {
    {"a0z", "-lh0-"}, {"a1o5", "-lh5-"}, {"a0o5", "-lh5-"}, {"a2o5", "-lh5-"}, {"a2o6", "-lh6-"}, {"a1o7", "-lh7-"},
};

class LhaReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveLha()) return;
    work_ = new TempDirectory();
    const fs::path source = work_->Path() / "heft";
    fs::create_directories(source);
    for (const auto& file : fs::directory_iterator(Klein)) fs::copy(file.path(), source / file.path().filename());
    work_->Write("heft/GROSS.TXT", LargeText());
    work_->Write("heft/SUB/TIEF/X.TXT", "hallo\r\n");
    for (const Made& made : Archives) {
      // The archive goes into the parent directory, so the shell's * never picks up an archive
      // made for an earlier row.
      ASSERT_TRUE(ShellIn(source, std::string("lha ") + made.command + " ../" + made.command + ".LZH *"));
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override {
    if (work_ == nullptr) GTEST_SKIP() << "lha fehlt";
  }

  static std::string Archive(const Made& made) { return FileBytes(work_->Path() / (std::string(made.command) + ".LZH")); }
  static std::string Original(const std::string& name) { return FileBytes(work_->Path() / "heft" / name); }

  static TempDirectory* work_;
};

TempDirectory* LhaReaderTest::work_ = nullptr;

TEST_F(LhaReaderTest, EveryLevelAndMethodListsAndReadsTheFilesByteForByte) {
  for (const Made& made : Archives) {
    SCOPED_TRACE(made.command);
    const std::string archive = Archive(made);
    // The method id stands at offset 2 in each level: a size byte and a sum byte come before it in
    // levels 0 and 1, a two-byte size in level 2. This proves that the tool really used the wanted
    // method, at least for the first file.
    ASSERT_EQ(archive.substr(2, 5), made.method);
    const Read read = ReadBytes(archive);
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    std::string listing;
    ListInto(*tree, {}, listing);
    EXPECT_EQ(listing, "EINS.TXT\nFILE_ID.DIZ\nGROSS.TXT\nMAGAZIN.INI\nSUB/\nSUB/TIEF/\nSUB/TIEF/X.TXT\nZWEI.TXT\n");
    for (const char* name : {"EINS.TXT", "FILE_ID.DIZ", "GROSS.TXT", "MAGAZIN.INI", "ZWEI.TXT"}) {
      SCOPED_TRACE(name);
      const std::string original = Original(name);
      // Blocks of one byte make a match span many Read calls, so the decoder has to carry its
      // state from one call to the next.
      for (std::size_t block : {std::size_t{1}, std::size_t{4096}}) {
        const std::string got = ReadAll(*tree, {name}, block);
        ASSERT_EQ(got.size(), original.size()) << "in Blöcken von " << block;
        // Compared as a bool, so that a failure does not print the whole of both files.
        ASSERT_TRUE(got == original) << "in Blöcken von " << block;
      }
    }
    EXPECT_EQ(ReadAll(*tree, {"SUB", "TIEF", "X.TXT"}, 7), "hallo\r\n");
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
      // Flipping one bit always changes the byte, so no round tests an undamaged archive by
      // accident.
      damaged[data + into] ^= 0x04;
      const Read read = ReadBytes(damaged);
      if (TreeOf(read) == nullptr) continue;  // the flip hit a header
      const std::string got = ReadAll(*TreeOf(read), {"GROSS.TXT"}, 4096);
      if (got.ends_with("(read -1)")) {
        ++failed;
      } else {
        EXPECT_TRUE(got == original) << "Byte " << into << ": falsch und ohne Fehler";
      }
    }
    // The loop makes 21 flips, at 0, 499 and so on up to 9980, and at least 11 must end in a
    // failed read. Without this, a reader that refused every damaged archive would pass through
    // the `continue` alone.
    EXPECT_GT(failed, 10);
    // Cut anywhere: no bid, a message, or what was left reads or fails; never a crash.
    for (std::size_t size = 0; size < archive.size(); size += size < 1500 ? 1 : 331) {
      // Each length below 1500 is tried, so cuts fall on every byte of the first header; after
      // that, steps of 331 keep the number of reads down.
      const Read read = ReadBytes(archive.substr(0, size));
      if (MemoryTree* tree = TreeOf(read)) {
        // The text is dropped on purpose: a cut archive may give all, some or none of the file,
        // and only getting through the read counts.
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
  // The new id is as long as the old one, so no later offset moves. Only the first header changes,
  // which is why the message names EINS.TXT.
  archive.replace(2, 5, "-lh1-");
  EXPECT_EQ(MessageOf(ReadBytes(archive)),
            "Das Archiv HEFT.LZH lässt sich nicht lesen: EINS.TXT ist mit dem Verfahren -lh1- gepackt, das magazin nicht kennt.");
  EXPECT_EQ(MessageOf(ReadBytes("")), "(nullopt)");
  EXPECT_EQ(MessageOf(ReadBytes(std::string(64, 'x'))), "(nullopt)");
  EXPECT_EQ(MessageOf(ReadBytes(std::string("PK\x03\x04", 4) + std::string(60, '\0'))), "(nullopt)");
}

}  // namespace
}  // namespace magazin
