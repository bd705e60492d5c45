// Archives read through libarchive: made at test time with the real tools, listed and read back
// byte for byte, plus damaged, encrypted and hostile copies.
#include "volume/formats/archive_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fake_machine.h"
#include "tests/volume/tree_reading.h"

namespace magazin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The bytes go in by iterator pair, so zero bytes inside an image are kept and the length is the
// string's own.
std::shared_ptr<ByteSource> SourceOf(const std::string& bytes) { return MemorySource({bytes.begin(), bytes.end()}); }

// The fixture issue in HEFT/ with a subdirectory holding a copy of one file, under `root`.
void MakeTree(const fs::path& root) {
  CopyIssue(root / "HEFT");
  fs::create_directories(root / "HEFT" / "BILDER");
  fs::copy_file(fs::path(Klein) / "ZWEI.TXT", root / "HEFT" / "BILDER" / "ZWEI.TXT");
}

// The comparison is with the whole string, so a missing entry, an extra one or another order fails
// alike. Directories end in a slash and stand before what they hold.
const char* const TreeListing =
    "HEFT/\n"
    "HEFT/BILDER/\n"
    "HEFT/BILDER/ZWEI.TXT\n"
    "HEFT/EINS.TXT\n"
    "HEFT/FILE_ID.DIZ\n"
    "HEFT/MAGAZIN.INI\n"
    "HEFT/ZWEI.TXT\n";

struct Format {
  const char* name;
  const char* tool;
  const char* pack;  // packs HEFT in the current directory into the file A
};

// Every command leaves its archive under the bare name A, so no extension hints at the format and
// the reader has to tell it from the bytes. For the packed tars the tool column names the packer
// that tar runs. In the LHA line the shell's *.* matches names with a dot, so BILDER, listed
// before it, is not added a second time.
const Format Formats[] = {
    {"ZIP", "7z", "7z a -tzip A.zip HEFT && mv A.zip A"},
    {"ZIP stored", "7z", "7z a -tzip -mx0 A.zip HEFT && mv A.zip A"},
    {"7z", "7z", "7z a -t7z A.7z HEFT && mv A.7z A"},
    {"7z not solid", "7z", "7z a -t7z -ms=off A.7z HEFT && mv A.7z A"},
    {"tar", "tar", "tar cf A HEFT"},
    {"tar by 7z", "7z", "7z a -ttar A.tar HEFT && mv A.tar A"},
    {"tar.gz", "gzip", "tar czf A HEFT"},
    {"tar.bz2", "bzip2", "tar cjf A HEFT"},
    {"tar.xz", "xz", "tar cJf A HEFT"},
    {"LHA", "lha", "lha a A.lzh HEFT HEFT/BILDER HEFT/BILDER/ZWEI.TXT HEFT/*.* && mv A.lzh A"},
};

TEST(ArchiveReaderTest, EveryFormatListsAndReadsTheFilesAsPacked) {
  for (const Format& format : Formats) {
    SCOPED_TRACE(format.name);
    if (LacksTools({format.tool})) continue;
    TempDirectory work;
    MakeTree(work.Path());
    ASSERT_TRUE(ShellIn(work.Path(), format.pack));
    ReadResult read = ReadLibarchive(OpenFileSource((work.Path() / "A").string()), "A");
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    EXPECT_EQ(Listing(*tree), TreeListing);
    for (const char* name : {"EINS.TXT", "FILE_ID.DIZ", "MAGAZIN.INI", "ZWEI.TXT"}) {
      EXPECT_EQ(ReadAll(*tree, {"HEFT", name}), FileBytes(fs::path(Klein) / name)) << name;
    }
    EXPECT_EQ(ReadAll(*tree, {"HEFT", "BILDER", "ZWEI.TXT"}, 1), FileBytes(fs::path(Klein) / "ZWEI.TXT"));
    // A file opens as often as it is asked for, each time from its start, also when it was left
    // half read, and whatever was opened before it.
    for (const char* name : {"ZWEI.TXT", "ZWEI.TXT", "EINS.TXT", "MAGAZIN.INI"}) {
      // The handle goes away at the end of its pass with five bytes read. ZWEI.TXT twice in a row
      // reopens the same entry, and EINS.TXT after it goes back against the listing's order.
      int error = 0;
      std::unique_ptr<VolumeFile> part = tree->Open({"HEFT", name}, error);
      ASSERT_NE(part, nullptr) << name;
      char first[5];
      EXPECT_EQ(part->Read(first, sizeof first), 5) << name;
    }
    EXPECT_EQ(ReadAll(*tree, {"HEFT", "ZWEI.TXT"}, 4096), FileBytes(fs::path(Klein) / "ZWEI.TXT"));
    EXPECT_EQ(ReadAll(*tree, {"HEFT", "EINS.TXT"}, 4096), FileBytes(fs::path(Klein) / "EINS.TXT"));
    EXPECT_EQ(ReadAll(*tree, {"HEFT", "MAGAZIN.INI"}, 4096), FileBytes(fs::path(Klein) / "MAGAZIN.INI"));
  }
}

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// The fixture issue's files, as the formats below are given them.
Files KleinFiles() {
  // The names are in sorted order on purpose: ISO 9660 wants a directory's records sorted, and the
  // builders below write the files in the order they get them.
  Files files;
  for (const char* name : {"EINS.TXT", "FILE_ID.DIZ", "MAGAZIN.INI", "ZWEI.TXT"}) {
    files.emplace_back(name, FileBytes(fs::path(Klein) / name));
  }
  return files;
}

// The braces build the string from a list of characters, so a zero byte stays in it.
// Le32(0x12345678) gives 78 56 34 12 and Be32 the same bytes reversed; Le16 and Be16 drop whatever
// lies above 16 bits.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
std::string Le32(unsigned v) { return Le16(v & 0xffff) + Le16(v >> 16); }
std::string Be16(unsigned v) { return {static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)}; }
std::string Be32(unsigned v) { return Be16(v >> 16) + Be16(v & 0xffff); }

// An ISO 9660 image, as a CD-ROM of the time carried an issue, with `files` in HEFT/. No tool to
// make one is among the test tools, so it is laid out here: system area, primary volume
// descriptor, terminator, the two path tables, the root, HEFT, then each file in sectors.
std::string IsoImage(const Files& files) {
  constexpr unsigned Sector = 2048;
  // A directory record: 33 fixed bytes, then the name, with a zero byte added where the sum would
  // be odd. "HEFT" takes 33 + 4 + 1 = 38 bytes, "EINS.TXT;1" 33 + 10 + 1 = 44, and a one-byte name
  // 34 without padding. Numbers stand in both byte orders, as the format demands.
  auto record = [](const std::string& name, unsigned extent, unsigned size, bool directory) {
    const std::size_t length = 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
    std::string r = std::string{static_cast<char>(length), 0} + Le32(extent) + Be32(extent) + Le32(size) + Be32(size) +
                    std::string{95, 1, 1, 0, 0, 0, 0, static_cast<char>(directory ? 2 : 0), 0, 0} + Le16(1) + Be16(1) +
                    static_cast<char>(name.size()) + name;
    r.resize(length, '\0');
    return r;
  };
  // The one-byte names 0 and 1 stand for the directory itself and its parent. They are built by
  // count because a string made from the literal "\0" would be empty.
  const std::string self(1, '\0'), parent(1, '\1');
  // The extents are sector numbers that must agree with the order in which the return statement
  // joins the parts: 16 the volume descriptor, 17 the terminator, 18 and 19 the path tables, 20
  // the root, 21 HEFT, and file data from 22 on. Adding a sector before the data shifts all the
  // later numbers.
  std::string heft = record(self, 21, Sector, true) + record(parent, 20, Sector, true);
  unsigned next = 22;
  std::string data;
  for (const auto& [name, bytes] : files) {
    heft += record(name + ";1", next, static_cast<unsigned>(bytes.size()), false);
    std::string sectors = bytes;
    // Rounded up to whole sectors: 5000 bytes become (5000 + 2047) / 2048 = 3 sectors, or 6144
    // bytes. The record above keeps the true size, so the padding is not read as content. An empty
    // file takes no sector and leaves the next number as it is.
    sectors.resize((bytes.size() + Sector - 1) / Sector * Sector, '\0');
    data += sectors;
    next += static_cast<unsigned>(sectors.size() / Sector);
  }
  std::string pvd(Sector, '\0');
  // Overwrites as many bytes as it puts in, so the sector keeps its length and the fields behind
  // stay at their offsets.
  auto put = [](std::string& sector, std::size_t at, const std::string& bytes) {
    sector.replace(at, bytes.size(), bytes);
  };
  // The literal is split because a hex escape takes every hex digit that follows: joined, the C
  // and D of "CD001" would become part of \x01.
  put(pvd, 0,
      "\x01"
      "CD001"
      "\x01");
  put(pvd, 8, std::string(64, ' '));
  // The volume's size in sectors. By now the counter stands one past the last file's data, which
  // is just that count, so this has to come after the loop over the files.
  put(pvd, 80, Le32(next) + Be32(next));
  // The path table's length, 10, is the 8 bytes written further down plus the root's one-byte name
  // and its padding byte, both zero and supplied by the sector's fill. The 18 and the 19 below are
  // the sectors of the little-endian and big-endian tables.
  put(pvd, 120, Le16(1) + Be16(1) + Le16(1) + Be16(1) + Le16(Sector) + Be16(Sector) + Le32(10) + Be32(10) + Le32(18));
  put(pvd, 148, Be32(19));
  // The fields from here on meet without a gap: the root's record has 34 bytes and ends at 190,
  // the 623 spaces end at 813, and four dates of 16 digits and a zero byte each end at 881.
  put(pvd, 156, record(self, 20, Sector, true));
  put(pvd, 190, std::string(623, ' '));
  for (std::size_t at : {813, 830, 847, 864}) put(pvd, at, std::string(16, '0') + '\0');
  pvd[881] = 1;
  // Fills a part up to one sector, but would also cut a longer one. HEFT's records for the fixture
  // files come to 34 + 34 + 44 + 46 + 46 + 44 = 248 bytes, far below the limit; many more files
  // would need a larger directory.
  auto sector = [](std::string bytes) {
    bytes.resize(Sector, '\0');
    return bytes;
  };
  const std::string path_table_l = std::string{1, 0} + Le32(20) + Le16(1);
  const std::string path_table_m = std::string{1, 0} + Be32(20) + Be16(1);
  return std::string(16 * Sector, '\0') + pvd +
         sector(
             "\xff"
             "CD001"
             "\x01") +
         sector(path_table_l) + sector(path_table_m) +
         sector(record(self, 20, Sector, true) + record(parent, 20, Sector, true) + record("HEFT", 21, Sector, true)) +
         sector(heft) + data;
}

// A cabinet with `files` in HEFT\, stored in one folder without packing: no tool to make one is
// among the test tools. Header, the folder, each file's entry, one data block.
std::string Cabinet(const Files& files) {
  std::string entries, data;
  for (const auto& [name, bytes] : files) {
    // An entry holds the file's size and where it starts in the folder's unpacked data. That start
    // is the length of the data so far, so the file's bytes may be appended only afterwards.
    entries += Le32(static_cast<unsigned>(bytes.size())) + Le32(static_cast<unsigned>(data.size())) + Le16(0) +
               Le16(0x2221) + Le16(0) + Le16(0x20) + "HEFT\\" + name + '\0';
    data += bytes;
  }
  // The header has 36 bytes and the single folder record 8, so the first file entry starts at 44.
  // Both sizes enter the offsets written below and have to follow any field added there.
  const unsigned first_entry = 36 + 8;
  const auto first_block = static_cast<unsigned>(first_entry + entries.size());
  // A block header of 8 bytes: a checksum, where zero means none is given, then the packed and the
  // unpacked size, equal here because nothing is packed. Both sizes are 16-bit fields and there is
  // one block, so all files together have to fit into it.
  const std::string block =
      Le32(0) + Le16(static_cast<unsigned>(data.size())) + Le16(static_cast<unsigned>(data.size())) + data;
  const auto total = static_cast<unsigned>(first_block + block.size());
  return "MSCF" + Le32(0) + Le32(total) + Le32(0) + Le32(first_entry) + Le32(0) + "\x03\x01" + Le16(1) +
         Le16(static_cast<unsigned>(files.size())) + Le16(0) + Le16(0) + Le16(0) + Le32(first_block) + Le16(1) +
         Le16(0) + entries + block;
}

TEST(ArchiveReaderTest, CdRomImagesAndCabinetsListAndReadTheFiles) {
  const Files files = KleinFiles();
  for (const auto& [format, bytes] : {std::pair{"ISO 9660", IsoImage(files)}, std::pair{"CAB", Cabinet(files)}}) {
    SCOPED_TRACE(format);
    // The cabinet is read under the name HEFT.ISO too, so it has to be recognised by its bytes and
    // not by its extension.
    ReadResult read = ReadLibarchive(SourceOf(bytes), "HEFT.ISO");
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    EXPECT_EQ(Listing(*tree), "HEFT/\nHEFT/EINS.TXT\nHEFT/FILE_ID.DIZ\nHEFT/MAGAZIN.INI\nHEFT/ZWEI.TXT\n");
    for (const auto& [name, file_bytes] : files) EXPECT_EQ(ReadAll(*tree, {"HEFT", name}), file_bytes) << name;
  }
}

// Blocks libarchive cannot read, which it would pass over into a crash: the cabinet is listed
// from its own entries, and a file whose data libarchive cannot reach safely fails to open with
// the read error, as on a bad disk.
TEST(ArchiveReaderTest, CabinetsWithUnsoundBlocksFailTheFilesThere) {
  const std::string sound = Cabinet(KleinFiles());
  // Where the block starts, counted from the end: the block is the cabinet's last part, 8 bytes of
  // header and then all the files' bytes. Its packed size is thus at block + 4 and its unpacked
  // size at block + 6, the field replaced below.
  const std::size_t block = sound.size() - [&] {
    std::size_t data = 0;
    for (const auto& [name, bytes] : KleinFiles()) data += bytes.size();
    return data + 8;
  }();
  std::string too_big = sound;  // unpacked larger than a block holds
  too_big.replace(block + 6, 2, Le16(40000));
  std::string unequal = sound;  // a stored block unpacking to other than its bytes
  unequal.replace(block + 6, 2, Le16(3));
  // The block's header still promises all the bytes, while the last five are gone.
  const std::string cut = sound.substr(0, sound.size() - 5);
  for (const std::string& bytes : {too_big, unequal, cut}) {
    ReadResult read = ReadLibarchive(SourceOf(bytes), "HEFT.CAB");
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    EXPECT_EQ(Listing(*tree), "HEFT/\nHEFT/EINS.TXT\nHEFT/FILE_ID.DIZ\nHEFT/MAGAZIN.INI\nHEFT/ZWEI.TXT\n");
    // All four files fail, even those whose own bytes are intact, because they share the one
    // block.
    for (const auto& [name, file_bytes] : KleinFiles()) EXPECT_EQ(ReadAll(*tree, {"HEFT", name}), "(error 57)") << name;
  }
  // 60 bytes are the header and folder, 44, and the 16 fixed bytes of the first file entry: the
  // cut falls just before its name, so there is nothing to list and the whole archive is refused.
  const std::string header_cut = sound.substr(0, 60);
  EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(header_cut), "HEFT.CAB")).rfind("Das Archiv HEFT.CAB ist beschädigt", 0), 0u);
}

TEST(ArchiveReaderTest, BytesNoArchiveFormatTakesAreLeftToOthers) {
  const std::string cases[] = {
      "",
      FileBytes(fs::path(Klein) / "MAGAZIN.INI"),
      FileBytes(fs::path(Klein) / "EINS.TXT"),
      "#mtree\n./a type=file\n",  // what the one bidder that takes text would take
      std::string(100, '\xff'),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 20));
    // The reader must return nothing here, neither a tree nor a message: a message would claim the
    // bytes as an archive, though a damaged one.
    EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(bytes), "HEFT.DAT")), "(nullopt)");
  }
}

// A ustar header block for `name`, with `size` bytes of data to follow and type `type`.
std::string TarHeader(const std::string& name, std::uint64_t size, char type = '0', const std::string& link = "") {
  std::string header(512, '\0');
  // Replaces as many bytes as it writes and cuts the text at the field's width, so the header
  // stays 512 bytes long. A shorter text leaves the zero bytes behind it as its terminator.
  auto put = [&](std::size_t at, std::size_t width, const std::string& text) {
    header.replace(at, std::min(width, text.size()), text.substr(0, width));
  };
  auto octal = [](std::uint64_t value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llo", width, static_cast<unsigned long long>(value));
    return std::string(text);
  };
  put(0, 100, name);
  put(100, 8, "0000644");
  put(108, 8, "0000000");
  put(116, 8, "0000000");
  // Eleven octal digits and the zero byte left behind them. They reach just below 8 GiB; the 5 GiB
  // claimed in the test of the caps is 50000000000, eleven digits exactly.
  put(124, 12, octal(size, 11));
  put(136, 12, octal(0, 11));
  // The checksum is taken over the header with its own field full of spaces, so these go in before
  // the sum and the digits after it. Any field set later than the sum would make the header
  // invalid. The largest possible sum, 512 * 255, still fits into six octal digits.
  put(148, 8, "        ");
  header[156] = type;
  put(157, 100, link);
  put(257, 6, "ustar");
  put(263, 2, "00");
  unsigned sum = 0;
  for (char c : header) sum += static_cast<unsigned char>(c);
  put(148, 8, octal(sum, 6) + std::string(1, '\0') + " ");
  return header;
}

std::string TarFile(const std::string& name, const std::string& bytes) {
  std::string block = TarHeader(name, bytes.size()) + bytes;
  // Header and data are padded together to whole 512-byte blocks: one byte of data gives 1024
  // bytes in all, an empty file the header's 512 alone.
  block.resize((block.size() + 511) / 512 * 512, '\0');
  return block;
}

std::string TarEnd() { return std::string(1024, '\0'); }

TEST(ArchiveReaderTest, StoredNamesAndLinksStayInsideTheArchive) {
  // Types '2', '1' and '3' are a symbolic link, a hard link and a character device. Each climbing
  // or absolute name must end up below the root: leading ".." parts and the drive letter fall
  // away, backslashes separate like slashes, and HEFT/../../Z.TXT becomes Z.TXT without leaving a
  // HEFT behind. The @ in the listing marks what is neither file nor directory.
  const std::string tar = TarFile("../../BOESE.TXT", "a") + TarFile("/ABS/X.TXT", "b") +
                          TarFile("C:\\DOS\\Y.TXT", "c") + TarFile("HEFT/../../Z.TXT", "d") +
                          TarHeader("LINK.TXT", 0, '2', "/etc/passwd") + TarHeader("HART.TXT", 0, '1', "Z.TXT") +
                          TarHeader("WEG.TXT", 0, '1', "../../etc/passwd") + TarHeader("GERAET", 0, '3') + TarEnd();
  ReadResult read = ReadLibarchive(SourceOf(tar), "HEFT.TAR");
  MemoryTree* tree = TreeOf(read);
  ASSERT_NE(tree, nullptr) << MessageOf(read);
  EXPECT_EQ(Listing(*tree),
            "ABS/\nABS/X.TXT\nBOESE.TXT\nDOS/\nDOS/Y.TXT\nGERAET@\nHART.TXT\nLINK.TXT@\nWEG.TXT@\nZ.TXT\n");
  EXPECT_EQ(ReadAll(*tree, {"BOESE.TXT"}), "a");
  EXPECT_EQ(ReadAll(*tree, {"DOS", "Y.TXT"}), "c");
  EXPECT_EQ(ReadAll(*tree, {"Z.TXT"}), "d");
  EXPECT_EQ(ReadAll(*tree, {"LINK.TXT"}), "(error 53)");
  // A hard link opens the entry it names, found as the tree has it; one to nothing in the
  // archive is listed, never opened.
  EXPECT_EQ(ReadAll(*tree, {"HART.TXT"}), "d");
  EXPECT_EQ(ReadAll(*tree, {"WEG.TXT"}), "(error 53)");
}

// A ZIP of one entry stored under `method`, as old PKZIP versions wrote them.
std::string ZipWithMethod(const std::string& name, std::uint16_t method, const std::string& data) {
  auto u16 = Le16;
  auto u32 = Le32;
  const auto size = static_cast<unsigned>(data.size());
  // The 26 bytes that the local header and the central directory's entry have in common, from the
  // version needed to the extra field's length. The checksum is made up, which does no harm: the
  // entry is to be refused for its method before any data is unpacked.
  const std::string common = u16(10) + u16(0) + u16(method) + u16(0) + u16(0x21) + u32(0x12345678) + u32(size) +
                             u32(size * 2) + u16(static_cast<unsigned>(name.size())) + u16(0);
  const std::string local = "PK\x03\x04" + common + name + data;
  const std::string central =
      std::string("PK\x01\x02") + u16(10) + common + u16(0) + u16(0) + u16(0) + u32(0) + u32(0) + name;
  // The end record gives the central directory's size and its start, which is the length of the
  // local part because that comes first in the file.
  return local + central + "PK\x05\x06" + u16(0) + u16(0) + u16(1) + u16(1) +
         u32(static_cast<unsigned>(central.size())) + u32(static_cast<unsigned>(local.size())) + u16(0);
}

TEST(ArchiveReaderTest, AnEntryPackedWithAMethodNotReadIsNamedWithItsMethod) {
  const struct {
    std::uint16_t method;
    const char* named;
  } cases[] = {{1, "Shrink"}, {2, "Reduce"}, {5, "Reduce"}, {6, "Implode"}, {9, "Deflate64"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The refusal comes from reading the archive, not from opening the entry later, so the user
    // learns of it before any menu could list the file.
    EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(ZipWithMethod("VORWORT.TXT", c.method, "xxxxxxxx")), "HEFT.ZIP")),
              std::string("Das Archiv HEFT.ZIP lässt sich nicht lesen: VORWORT.TXT ist mit dem Verfahren ") + c.named +
                  " gepackt, das magazin nicht entpacken kann.");
  }
}

TEST(ArchiveReaderTest, EncryptedEntriesAreNamed) {
  if (LacksTools({"7z"})) return;
  const struct {
    const char* pack;
    const char* message;
  } cases[] = {
      {"7z a -tzip -pgeheim A.zip HEFT && mv A.zip A", "Das Archiv A lässt sich nicht lesen: HEFT/"},
      {"7z a -t7z -pgeheim A.7z HEFT && mv A.7z A", "Das Archiv A lässt sich nicht lesen: HEFT/"},
      {"7z a -t7z -pgeheim -mhe=on A.7z HEFT && mv A.7z A", "Das Archiv A ist verschlüsselt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pack);
    TempDirectory work;
    MakeTree(work.Path());
    ASSERT_TRUE(ShellIn(work.Path(), c.pack));
    const std::string message = MessageOf(ReadLibarchive(OpenFileSource((work.Path() / "A").string()), "A"));
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_NE(message.find("verschlüsselt"), std::string::npos) << message;
  }
}

TEST(ArchiveReaderTest, DamagedArchivesGiveAMessageOrAReadError) {
  if (LacksTools({"7z"})) return;
  TempDirectory work;
  MakeTree(work.Path());
  ASSERT_TRUE(ShellIn(work.Path(), "7z a -tzip -mx0 HEFT.ZIP HEFT && tar czf HEFT.TGZ HEFT"));
  const std::string zip = FileBytes(work.Path() / "HEFT.ZIP");
  const std::string eins = FileBytes(fs::path(Klein) / "EINS.TXT");

  {
    SCOPED_TRACE("a flipped byte in a stored entry: its CRC fails when it is read to its end");
    std::string flipped = zip;
    // The text can be found in the archive because -mx0 stores it unpacked. One bit changes inside
    // the data, so the headers stay sound and the tree is still built.
    const std::size_t at = flipped.find(eins.substr(0, 40));
    ASSERT_NE(at, std::string::npos);
    flipped[at + 10] = static_cast<char>(flipped[at + 10] ^ 0x20);
    ReadResult read = ReadLibarchive(SourceOf(flipped), "HEFT.ZIP");
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    const std::string text = ReadAll(*tree, {"HEFT", "EINS.TXT"});
    // The checksum is known to be wrong once the last byte has been read, so the text comes out
    // first and the failed read after it, as the nine characters "(read -1)".
    EXPECT_EQ(text.substr(text.size() - 9), "(read -1)");
    EXPECT_EQ(ReadAll(*tree, {"HEFT", "ZWEI.TXT"}), FileBytes(fs::path(Klein) / "ZWEI.TXT"));
  }
  // Cut anywhere, an archive gives a message naming it, or the tree of what is left whose cut
  // entries fail to read; never more than was packed.
  for (const std::string& packed : {zip, FileBytes(work.Path() / "HEFT.TGZ")}) {
    for (std::size_t cut = 1; cut < packed.size(); cut += 37) {
      SCOPED_TRACE(cut);
      ReadResult read = ReadLibarchive(SourceOf(packed.substr(0, cut)), "HEFT.ZIP");
      if (MemoryTree* tree = TreeOf(read)) {
        int error = 0;
        if (tree->Open({"HEFT", "EINS.TXT"}, error)) {
          const std::string text = ReadAll(*tree, {"HEFT", "EINS.TXT"});
          // A short text without the failed read's mark is what this guards against: it would pass
          // a cut file off as whole. An entry that does not open, and a result of nothing for a
          // very short cut, are both accepted.
          EXPECT_TRUE(text == eins || text.find("(read -1)") != std::string::npos) << text;
        }
      } else if (read) {
        EXPECT_EQ(MessageOf(read).rfind("Das Archiv HEFT.ZIP ", 0), 0u) << MessageOf(read);
      }
    }
  }
}

// Damage is named where it is, and bytes that are an archive are never "no archive".
TEST(ArchiveReaderTest, DamageIsNamedAndNeverPassedOverSilently) {
  const std::string eins = FileBytes(fs::path(Klein) / "EINS.TXT");
  const std::string ini = FileBytes(fs::path(Klein) / "MAGAZIN.INI");
  std::string damaged_header = TarFile("EINS.TXT", eins) + TarFile("MAGAZIN.INI", ini) + TarEnd();
  // The second header starts where the first file's padded block ends. Offset 20 lies in the
  // 100-byte name field behind the eleven letters of MAGAZIN.INI, so a zero byte becomes 1 and the
  // header's sum is one more than the sum stored in it.
  damaged_header[TarFile("EINS.TXT", eins).size() + 20] ^= 0x01;  // in MAGAZIN.INI's name: its checksum fails
  EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(damaged_header), "HEFT.TAR")),
            "Das Archiv HEFT.TAR ist beschädigt: nach EINS.TXT ist es nicht lesbar.");
  std::string first_damaged = damaged_header;
  first_damaged[20] ^= 0x01;
  EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(first_damaged), "HEFT.TAR")).rfind("Das Archiv HEFT.TAR ist beschädigt", 0),
            0u);

  // An ISO whose subdirectory's records are garbage: the message names no "." as the last entry.
  std::string iso = IsoImage(KleinFiles());
  // Sector 21 is HEFT's directory, and 256 bytes cover all 248 of its records. The root's own
  // record for HEFT stays intact.
  iso.replace(21 * 2048, 256, std::string(256, '\x7F'));
  const std::string iso_message = MessageOf(ReadLibarchive(SourceOf(iso), "HEFT.ISO"));
  EXPECT_TRUE(iso_message == "(tree)" || iso_message.rfind("Das Archiv HEFT.ISO ist beschädigt: ", 0) == 0) << iso_message;
  EXPECT_EQ(iso_message.find("nach . "), std::string::npos) << iso_message;

  // Two zero blocks are the very bytes TarEnd() gives, so such a file could pass for an empty tar;
  // the reader has to say instead that nothing is in it.
  for (std::size_t size : {512, 1024, 64 << 10}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(std::string(size, '\0')), "LEER.IMG")),
              "Die Datei LEER.IMG enthält nur Nullbytes: sie ist leer, kein Archiv und kein Abbild.");
  }

  for (const char* tool : {"gzip", "xz"}) {
    SCOPED_TRACE(tool);
    if (LacksTools({tool})) return;
    TempDirectory work;
    work.Write("A", TarFile("EINS.TXT", eins) + TarFile("MAGAZIN.INI", ini) + TarEnd());
    ASSERT_TRUE(ShellIn(work.Path(), std::string(tool) + " -c A > A.PACKED"));
    const std::string packed = FileBytes(work.Path() / "A.PACKED");
    // Cut anywhere, the packed archive says it is damaged or cut off, never that it is no archive.
    for (std::size_t cut = 6; cut < packed.size(); cut += std::max<std::size_t>(1, packed.size() / 23)) {
      SCOPED_TRACE(cut);
      const std::string message = MessageOf(ReadLibarchive(SourceOf(packed.substr(0, cut)), "HEFT.TGZ"));
      EXPECT_TRUE(message == "(tree)" || message.find("HEFT.TGZ ist beschädigt") != std::string::npos ||
                  message.find("Das Archiv HEFT.TGZ ist mit " + std::string(tool) + " gepackt, aber abgeschnitten") !=
                      std::string::npos)
          << message;
    }
  }
}

TEST(ArchiveReaderTest, AnEntryIsUnpackedOnlyAsFarAsItIsRead) {
  if (LacksTools({"7z"})) return;
  TempDirectory work;
  MakeTree(work.Path());
  // 16 MiB that do not pack, stored, between the issue's files.
  std::string noise(16 << 20, '\0');
  // A generator with a fixed start, so the bytes are the same in every run; the unsigned
  // arithmetic wraps by definition. The top byte is taken because the low bits of such a generator
  // repeat after short periods.
  std::uint32_t state = 1;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  work.Write("HEFT/GROSS.DAT", noise);
  ASSERT_TRUE(ShellIn(work.Path(), "7z a -tzip -mx0 A.zip HEFT && mv A.zip A"));
  auto counting = std::make_shared<CountingSource>(OpenFileSource((work.Path() / "A").string()));
  ReadResult read = ReadLibarchive(counting, "A");
  MemoryTree* tree = TreeOf(read);
  ASSERT_NE(tree, nullptr) << MessageOf(read);
  int error = 0;
  std::unique_ptr<VolumeFile> file = tree->Open({"HEFT", "GROSS.DAT"}, error);
  ASSERT_NE(file, nullptr);
  char block[4096];
  ASSERT_EQ(file->Read(block, sizeof block), 4096);
  EXPECT_EQ(std::string(block, sizeof block), noise.substr(0, sizeof block));
  EXPECT_EQ(ReadAll(*tree, {"HEFT", "ZWEI.TXT"}), FileBytes(fs::path(Klein) / "ZWEI.TXT"));
  // The bound of 1 MiB covers the listing, the first block of GROSS.DAT and all of ZWEI.TXT, read
  // while the large file is still open. Running through the 16 MiB even once would break it.
  EXPECT_LT(counting->read, std::uint64_t{1} << 20) << "of " << counting->Size();
}

TEST(ArchiveReaderTest, ListingsPastTheCapsAreRefusedNamingTheCap) {
  {
    SCOPED_TRACE("entries");
    std::string tar;
    // One header more than the cap, as the loop includes MaxEntries itself: 65537 empty files of
    // 512 bytes each.
    for (std::size_t i = 0; i <= MemoryTree::MaxEntries; ++i) tar += TarHeader("F" + std::to_string(i), 0);
    tar += TarEnd();
    EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(tar), "HEFT.TAR")),
              "Das Archiv HEFT.TAR ist zu groß für magazin: mehr als 65536 Einträge.");
  }
  {
    SCOPED_TRACE("headers that name nothing or the same name again count as entries too");
    std::string tar;
    // In the tree these would come to a single entry, A. Counting headers instead of tree entries
    // is what bounds the work on such an archive.
    for (std::size_t i = 0; i <= MemoryTree::MaxEntries; ++i) tar += TarHeader(i % 2 == 0 ? "./" : "A", 0);
    tar += TarEnd();
    EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(tar), "HEFT.TAR")),
              "Das Archiv HEFT.TAR ist zu groß für magazin: mehr als 65536 Einträge.");
  }
  if (LacksTools({"gzip"})) return;
  {
    SCOPED_TRACE("a packed tar whose entry claims more than any issue has: refused before unpacking it");
    TempDirectory work;
    // The header claims 5 GiB while 1 MiB follows, so the claim alone has to bring the refusal.
    // Getting past an entry in a packed tar means unpacking it, which is why its size counts for a
    // mere listing.
    work.Write("A.TAR", TarHeader("BOMBE.TXT", std::uint64_t{5} << 30) + std::string(1 << 20, 'x'));
    ASSERT_TRUE(ShellIn(work.Path(), "gzip A.TAR"));
    EXPECT_EQ(MessageOf(ReadLibarchive(OpenFileSource((work.Path() / "A.TAR.gz").string()), "HEFT.TGZ")),
              "Das Archiv HEFT.TGZ ist zu groß für magazin: mehr als 4 GiB wären zu entpacken, nur um seine "
              "Einträge aufzuzählen.");
  }
}

}  // namespace
}  // namespace magazin
