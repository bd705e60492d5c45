// The FAT12/FAT16 image reader against images made by mkfs.fat and mtools, whole and damaged.
#include "volume/formats/fat_image.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "tests/volume/tree_reading.h"

namespace magazin {
namespace {

using namespace testing;

// Runs a command of the test's own, with mtools' geometry check off (images need not match a
// real drive); true when it succeeded.
bool Shell(const std::string& command) {
  return std::system(("export MTOOLS_SKIP_CHECK=1; " + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

ReadResult Read(const std::string& bytes) {
  return ReadFatImage(MemorySource(std::vector<char>(bytes.begin(), bytes.end())), "HEFT.IMA");
}

// The tree of an image that must be read; null (and a failure) otherwise. This and MessageOf take
// the image's bytes, in place of what the reader gave.
std::unique_ptr<MemoryTree> TreeOf(const std::string& bytes) {
  ReadResult result = Read(bytes);
  if (!result) {
    ADD_FAILURE() << "not taken as a FAT image";
    return nullptr;
  }
  if (auto* message = std::get_if<std::string>(&*result)) {
    ADD_FAILURE() << *message;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<MemoryTree>>(*result));
}

std::string MessageOf(const std::string& bytes) {
  ReadResult result = Read(bytes);
  if (!result) return "(not taken)";
  if (auto* message = std::get_if<std::string>(&*result)) return *message;
  return "(a tree)";
}

// An image made by mkfs.fat, with files put in by mcopy and mmd.
class Image {
 public:
  // `format`: mkfs.fat's options, then the size in KiB ("-F 16 -s 1 8192").
  Image(const TempDirectory& temp, const std::string& format) : path_(temp.Path() / "heft.ima"), temp_(temp) {
    std::filesystem::remove(path_);
    const std::size_t blocks = format.rfind(' ') + 1;
    EXPECT_TRUE(Shell("mkfs.fat " + format.substr(0, blocks) + "-C " + Quoted(path_) + " " + format.substr(blocks)))
        << format;
  }
  void Directory(const std::string& name) { EXPECT_TRUE(Shell("mmd -i " + Quoted(path_) + " ::/" + name)) << name; }
  // Puts a file of these bytes at `name` ("SUB/DATEI.BIN") and remembers it.
  void File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path local = temp_.Write("stueck", bytes);
    EXPECT_TRUE(Shell("mcopy -i " + Quoted(path_) + " " + Quoted(local) + " '::/" + name + "'")) << name;
    files_[name] = bytes;
  }
  void Delete(const std::string& name) {
    EXPECT_TRUE(Shell("mdel -i " + Quoted(path_) + " ::/" + name)) << name;
    files_.erase(name);
  }
  void Run(const std::string& mtools_command) {
    EXPECT_TRUE(Shell(mtools_command + " -i " + Quoted(path_))) << mtools_command;
  }
  std::string Bytes() const { return FileBytes(path_); }
  const std::map<std::string, std::string>& Files() const { return files_; }

 private:
  std::filesystem::path path_;
  const TempDirectory& temp_;
  std::map<std::string, std::string> files_;
};

// The sample issue, a subdirectory two deep, a file of many clusters, an empty file and a
// deleted one: what a user's issue image holds.
void FillIssue(Image& image) {
  for (const char* name : {"MAGAZIN.INI", "EINS.TXT", "ZWEI.TXT", "FILE_ID.DIZ"}) {
    image.File(name, FileBytes(Klein + "/" + name));
  }
  image.Directory("BILDER");
  image.Directory("BILDER/ALT");
  image.File("BILDER/GROSS.BIN", RandomBytes(70'001, 1));
  image.File("BILDER/ALT/LEER.TXT", "");
  image.File("WEG.TXT", "wird gelöscht");
  image.File("BILDER/ALT/REST.TXT", "bleibt");
  image.Delete("WEG.TXT");
}

// What FillIssue leaves on the image, as Listing shows it.
const char* const IssueListing =
    "BILDER/\nBILDER/ALT/\nBILDER/ALT/LEER.TXT\nBILDER/ALT/REST.TXT\nBILDER/GROSS.BIN\nEINS.TXT\nFILE_ID.DIZ\n"
    "MAGAZIN.INI\nZWEI.TXT\n";

// Where a FAT12 image made by mkfs.fat keeps things, from its parameter block.
struct Layout {
  std::size_t fat = 0;         // first FAT
  std::size_t root = 0;        // root directory
  std::size_t data = 0;        // cluster 2
  std::size_t cluster_bytes = 0;
};

unsigned Le16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

Layout LayoutOf(const std::string& image) {
  Layout layout;
  const std::size_t sector = Le16(image, 11);
  layout.cluster_bytes = sector * static_cast<unsigned char>(image[13]);
  layout.fat = Le16(image, 14) * sector;
  layout.root = layout.fat + static_cast<unsigned char>(image[16]) * Le16(image, 22) * sector;
  layout.data = layout.root + (Le16(image, 17) * 32 + sector - 1) / sector * sector;
  return layout;
}

// The directory slot of an 8.3 name ("GROSS   BIN") in the directory starting at `from`.
std::size_t SlotOf(const std::string& image, std::size_t from, const std::string& padded_name) {
  const std::size_t at = image.find(padded_name, from);
  EXPECT_NE(at, std::string::npos) << padded_name;
  EXPECT_EQ((at - from) % 32, 0u) << padded_name;
  return at;
}

void SetFat12(std::string& image, const Layout& layout, unsigned cluster, unsigned value) {
  const std::size_t at = layout.fat + cluster + cluster / 2;
  unsigned pair = Le16(image, at);
  pair = (cluster & 1) != 0 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | value;
  image[at] = static_cast<char>(pair & 0xFF);
  image[at + 1] = static_cast<char>(pair >> 8);
}

class FatImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LacksTools({"mkfs.fat", "mcopy"});
  }
  TempDirectory temp_;
};

TEST_F(FatImageTest, FloppiesAndHardDiskSizesListTheTreeAndReadEveryFileByteForByte) {
  // 360 KB and 1.44 MB floppies, 2.88 MB with two sectors a cluster, and FAT16 on 8 MB.
  for (const char* format : {"1440", "360", "2880", "-F 16 -s 1 8192", "-S 2048 -F 12 4096"}) {
    SCOPED_TRACE(format);
    Image image(temp_, format);
    FillIssue(image);
    std::unique_ptr<MemoryTree> tree = TreeOf(image.Bytes());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Listing(*tree), IssueListing);
    for (const auto& [name, bytes] : image.Files()) {
      // One byte a read is for the small ones.
      if (bytes.size() <= 10'000) {
        EXPECT_TRUE(ReadsBack(*tree, PathOf(name), bytes, {1})) << name;
      }
      EXPECT_TRUE(ReadsBack(*tree, PathOf(name), bytes, {7, 512, 100'000})) << name;
    }
  }
}

TEST_F(FatImageTest, ListingReadsOnlyTheFatAndDirectoriesAndAFileOnlyWhatIsAsked) {
  Image image(temp_, "1440");
  const std::string big = RandomBytes(1'000'000, 4);
  image.File("GROSS.BIN", big);
  image.File("MAGAZIN.INI", "inhalt");
  const std::string bytes = image.Bytes();
  auto source = std::make_shared<CountingSource>(MemorySource({bytes.begin(), bytes.end()}));
  ReadResult result = ReadFatImage(source, "HEFT.IMA");
  ASSERT_TRUE(result && std::holds_alternative<std::unique_ptr<MemoryTree>>(*result));
  MemoryTree& tree = *std::get<std::unique_ptr<MemoryTree>>(*result);
  // The boot sector, one FAT of 9 sectors and the root's 14.
  EXPECT_LE(source->read, std::uint64_t{(1 + 9 + 14) * 512});

  int error = 0;
  std::unique_ptr<VolumeFile> file = tree.Open({"GROSS.BIN"}, error);
  ASSERT_NE(file, nullptr);
  const std::uint64_t before = source->read;
  char buffer[700];
  ASSERT_EQ(file->Read(buffer, sizeof buffer), 700);
  EXPECT_EQ(source->read - before, 700u);
  EXPECT_EQ(std::string(buffer, sizeof buffer), big.substr(0, 700));
}

TEST_F(FatImageTest, LabelsLongNamesAndDotEntriesAreNotListedHiddenAndSystemFilesAreNotFiles) {
  Image image(temp_, "-n AUSGABE1 1440");
  image.File("MAGAZIN.INI", "inhalt");
  image.File("Langer Dateiname.txt", "lang");
  image.File("GEHEIM.TXT", "versteckt");
  image.File("SYSTEM.SYS", "system");
  image.Directory("VERSTECK");
  image.File("VERSTECK/DRIN.TXT", "drin");
  image.Run("mattrib +h ::/GEHEIM.TXT");
  image.Run("mattrib +s ::/SYSTEM.SYS");
  image.Run("mattrib +h ::/VERSTECK");
  std::unique_ptr<MemoryTree> tree = TreeOf(image.Bytes());
  ASSERT_NE(tree, nullptr);
  // The long name's slots are passed over: the short name DOS knows is what is listed.
  EXPECT_EQ(Listing(*tree), "GEHEIM.TXT@\nLANGER~1.TXT\nMAGAZIN.INI\nSYSTEM.SYS@\nVERSTECK/\nVERSTECK/DRIN.TXT\n");
  EXPECT_EQ(ReadAll(*tree, {"LANGER~1.TXT"}, 100), "lang");
  EXPECT_EQ(ReadAll(*tree, {"VERSTECK", "DRIN.TXT"}, 100), "drin");
  EXPECT_EQ(ReadAll(*tree, {"GEHEIM.TXT"}, 100), "(error 53)");
}

TEST_F(FatImageTest, NamesAreTheStoredBytesAnE5NameIncluded) {
  Image image(temp_, "1440");
  image.File("DATEI.TXT", "a");
  image.File("XYZ.TXT", "b");
  std::string bytes = image.Bytes();
  const Layout layout = LayoutOf(bytes);
  // 05h as the first byte stands for E5h (a name such as "σ..." in code page 437).
  bytes[SlotOf(bytes, layout.root, "XYZ     TXT")] = '\x05';
  std::unique_ptr<MemoryTree> tree = TreeOf(bytes);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Listing(*tree), "DATEI.TXT\n\xE5YZ.TXT\n");
  EXPECT_EQ(ReadAll(*tree, {"\xE5YZ.TXT"}, 100), "b");
}

TEST_F(FatImageTest, APartitionedHardDiskImageIsReadFromItsFirstFatPartition) {
  Image image(temp_, "-F 16 -s 1 4096");
  FillIssue(image);
  const std::string partition = image.Bytes();
  const std::uint32_t start = 2048;  // sectors, as partitioning tools align them
  const auto sectors = static_cast<std::uint32_t>(partition.size() / 512);
  auto disk_with = [&](unsigned char first_type, unsigned char second_type) {
    std::string disk(std::size_t{start} * 512, '\0');
    auto entry = [&](int index, unsigned char type, std::uint32_t lba, std::uint32_t count) {
      const std::size_t at = 446 + 16 * static_cast<std::size_t>(index);
      disk[at] = index == 0 ? '\x80' : '\0';
      disk[at + 4] = static_cast<char>(type);
      for (int i = 0; i < 4; ++i) {
        disk[at + 8 + static_cast<std::size_t>(i)] = static_cast<char>(lba >> (8 * i));
        disk[at + 12 + static_cast<std::size_t>(i)] = static_cast<char>(count >> (8 * i));
      }
    };
    entry(0, first_type, 63, 1);  // a tiny partition before the FAT one
    entry(1, second_type, start, sectors);
    disk[510] = '\x55';
    disk[511] = '\xAA';
    return disk + partition;
  };

  for (int type : {0x04, 0x06, 0x0E}) {
    SCOPED_TRACE(type);
    std::unique_ptr<MemoryTree> tree = TreeOf(disk_with(0x83, static_cast<unsigned char>(type)));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Listing(*tree), IssueListing);
    for (const auto& [name, bytes] : image.Files()) EXPECT_EQ(ReadAll(*tree, PathOf(name), 4096), bytes) << name;
  }
  EXPECT_EQ(MessageOf(disk_with(0x83, 0x0C)),
            "Das Plattenabbild HEFT.IMA ist mit FAT32 formatiert; magazin liest FAT12 und FAT16.");
  EXPECT_EQ(MessageOf(disk_with(0x83, 0x07)), "(not taken)");  // no FAT partition: another format may bid
  std::string cut = disk_with(0x83, 0x06);
  cut.resize(cut.size() / 2);
  EXPECT_EQ(MessageOf(cut).rfind("Das Plattenabbild HEFT.IMA ist unvollständig", 0), 0u) << MessageOf(cut);
}

TEST_F(FatImageTest, ADos1FloppyWithoutParameterBlockIsReadByItsSizeAndMediaByte) {
  Image image(temp_, "360");
  image.File("MAGAZIN.INI", "inhalt");
  image.File("GROSS.BIN", RandomBytes(5000, 2));
  std::string bytes = image.Bytes();
  std::fill(bytes.begin(), bytes.begin() + 512, '\0');
  std::unique_ptr<MemoryTree> tree = TreeOf(bytes);
  ASSERT_NE(tree, nullptr);
  for (const auto& [name, content] : image.Files()) EXPECT_EQ(ReadAll(*tree, PathOf(name), 333), content) << name;

  bytes[512] = '\xF9';  // a media byte of another format: nothing to go by
  EXPECT_EQ(MessageOf(bytes), "(not taken)");
}

TEST_F(FatImageTest, DamagedChainsFailTheReadAtThatPointAndNeverHang) {
  Image image(temp_, "1440");
  const std::string big = RandomBytes(3 * 512, 3);  // three clusters
  image.File("GROSS.BIN", big);
  const std::string pristine = image.Bytes();
  const Layout layout = LayoutOf(pristine);
  const std::size_t slot = SlotOf(pristine, layout.root, "GROSS   BIN");
  const unsigned first = Le16(pristine, slot + 26);

  struct Case {
    const char* what;
    unsigned cluster_index;  // which of the file's clusters gets a new FAT entry
    bool relative;           // the entry counts from the file's first cluster
    unsigned entry;
    std::string read;        // what the reads give
  };
  const Case cases[] = {
      {"loops back to its first cluster", 1, true, 0, big.substr(0, 1024) + "(read -1)"},
      {"loops onto itself", 0, true, 0, big.substr(0, 512) + "(read -1)"},
      {"leaves the volume", 1, false, 0xF00, big.substr(0, 1024) + "(read -1)"},
      {"ends early", 0, false, 0xFFF, big.substr(0, 512) + "(read -1)"},
      {"meets a free cluster", 0, false, 0, big.substr(0, 512) + "(read -1)"},
      {"meets a bad cluster", 1, false, 0xFF7, big.substr(0, 1024) + "(read -1)"},
      {"runs on past the size, as DOS reads it: by the size", 2, true, 3, big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = pristine;
    const unsigned value = c.relative ? first + c.entry : c.entry;
    SetFat12(bytes, layout, first + c.cluster_index, value);
    std::unique_ptr<MemoryTree> tree = TreeOf(bytes);
    ASSERT_NE(tree, nullptr);
    for (std::size_t piece : {std::size_t{100}, std::size_t{4096}}) {
      EXPECT_EQ(ReadAll(*tree, {"GROSS.BIN"}, piece), c.read) << "in pieces of " << piece;
    }
  }

  // A size past what the chain holds, and a first cluster off the volume.
  std::string bytes = pristine;
  bytes[slot + 29] = '\x10';  // 4 KiB more
  std::unique_ptr<MemoryTree> tree = TreeOf(bytes);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(ReadAll(*tree, {"GROSS.BIN"}, 4096), big + "(read -1)");
  bytes = pristine;
  bytes[slot + 27] = '\x7F';
  tree = TreeOf(bytes);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(ReadAll(*tree, {"GROSS.BIN"}, 4096), "(read -1)");
}

TEST_F(FatImageTest, ADirectoryLeadingBackToAnAncestorIsListedOnce) {
  Image image(temp_, "1440");
  image.Directory("A");
  image.Directory("A/B");
  image.File("A/B/DATEI.TXT", "tief");
  std::string bytes = image.Bytes();
  const Layout layout = LayoutOf(bytes);
  const unsigned a = Le16(bytes, SlotOf(bytes, layout.root, "A          ") + 26);
  const std::size_t a_at = layout.data + (a - 2) * layout.cluster_bytes;
  const std::size_t b_slot = SlotOf(bytes, a_at, "B          ");
  const unsigned b = Le16(bytes, b_slot + 26);
  const std::size_t b_at = layout.data + (b - 2) * layout.cluster_bytes;
  // B's own entry for a subdirectory C, pointing back at A.
  std::string c_slot = bytes.substr(b_slot, 32);
  c_slot[0] = 'C';
  c_slot[26] = static_cast<char>(a & 0xFF);
  c_slot[27] = static_cast<char>(a >> 8);
  bytes.replace(SlotOf(bytes, b_at, "DATEI   TXT") + 32, 32, c_slot);
  // And A's chain going on into B's cluster, which is listed already.
  SetFat12(bytes, layout, a, b);

  std::unique_ptr<MemoryTree> tree = TreeOf(bytes);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Listing(*tree), "A/\nA/B/\nA/B/C/\nA/B/DATEI.TXT\n");
}

TEST_F(FatImageTest, WhatIsNoFatImageIsLeftToOtherFormatsAndADamagedOneIsNamed) {
  Image image(temp_, "1440");
  image.File("MAGAZIN.INI", "inhalt");
  const std::string pristine = image.Bytes();

  struct Case {
    const char* what;
    std::size_t at;
    std::string bytes;
  };
  const Case not_fat[] = {
      {"zero sectors a cluster", 13, std::string(1, '\0')},
      {"three sectors a cluster", 13, "\x03"},
      {"300 bytes a sector", 11, "\x2C\x01"},
      {"no reserved sector", 14, std::string(2, '\0')},
      {"three FATs", 16, "\x03"},
      {"a media byte of none", 21, "\x12"},
      {"no root entries", 17, std::string(2, '\0')},
  };
  for (const Case& c : not_fat) {
    SCOPED_TRACE(c.what);
    std::string bytes = pristine + std::string(512, '\0');  // no floppy size: the block alone counts
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_EQ(MessageOf(bytes), "(not taken)");
  }
  EXPECT_EQ(MessageOf(std::string(1474560, '\0')), "(not taken)");
  EXPECT_EQ(MessageOf("MAGAZIN.INI\r\n"), "(not taken)");

  std::string fat32 = pristine;
  fat32.replace(17, 2, std::string(2, '\0'));  // no fixed root
  fat32.replace(22, 2, std::string(2, '\0'));  // the FAT's size further on
  fat32.replace(36, 4, std::string("\x09\0\0\0", 4));
  EXPECT_EQ(MessageOf(fat32), "Das Diskettenabbild HEFT.IMA ist mit FAT32 formatiert; magazin liest FAT12 und FAT16.");

  // Parameter blocks of FAT12 or FAT16 whose sizes cannot hold together are damaged, not FAT32
  // and not another layout.
  const Case impossible[] = {
      {"a 32-bit sector count broken", 19, std::string("\0\0", 2)},
      {"65535 root entries", 17, "\xFF\xFF"},
  };
  for (const Case& c : impossible) {
    SCOPED_TRACE(c.what);
    std::string bytes = pristine;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    if (c.at == 19) bytes.replace(32, 4, "\xFF\xFF\xFF\x7F");
    EXPECT_EQ(MessageOf(bytes).rfind("Das Diskettenabbild HEFT.IMA ist beschädigt: ", 0), 0u) << MessageOf(bytes);
  }

  EXPECT_EQ(MessageOf(pristine.substr(0, 20000)),
            "Das Diskettenabbild HEFT.IMA ist unvollständig: es endet nach 20000 von 1474560 Bytes.");
}

}  // namespace
}  // namespace magazin
