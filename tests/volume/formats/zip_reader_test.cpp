// ZIPs read without libarchive: made at test time with 7z, listed and read back byte for byte and
// against what the libarchive reader makes of the same archive, plus damaged, encrypted, imploded
// and hostile copies.
#include "volume/formats/zip_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "fake_machine.h"
#include "tests/volume/tree_reading.h"
#include "volume/formats/archive_reader.h"
#include "volume/formats/arj_reader.h"

namespace magazin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::shared_ptr<ByteSource> SourceOf(const std::string& bytes) { return MemorySource({bytes.begin(), bytes.end()}); }

// A few hundred KB of text that packs, but not to nothing: lines of numbered words.
std::string GeneratedText(std::size_t size, std::uint32_t seed) {
  static const char* const words[] = {"Diskette", "Heft",  "Artikel", "Spiele", "Tips",   "Kurs",
                                      "Grafik",   "Klang", "Maus",    "Tausch", "Vorwort"};
  std::string text;
  std::uint32_t state = seed;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += words[(state >> 16) % 11];
    text += (state >> 8) % 9 == 0 ? "\r\n" : " " + std::to_string(state % 1000) + " ";
  }
  text.resize(size);
  return text;
}

// The fixture issue in HEFT/, a subdirectory with a copy of one file and with generated text two
// levels down, under `root`; the files by path, as they are packed.
std::vector<std::pair<std::string, std::string>> MakeTree(TempDirectory& work) {
  const fs::path root = work.Path();
  CopyIssue(root / "HEFT");
  fs::create_directories(root / "HEFT" / "BILDER" / "ALT");
  fs::copy_file(fs::path(Klein) / "ZWEI.TXT", root / "HEFT" / "BILDER" / "ZWEI.TXT");
  work.Write("HEFT/BILDER/ALT/LANG.TXT", GeneratedText(300 << 10, 7));
  work.Write("HEFT/NOCH.TXT", GeneratedText(70001, 11));
  work.Write("HEFT/LEER.TXT", "");
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"EINS.TXT", "FILE_ID.DIZ", "MAGAZIN.INI", "ZWEI.TXT", "NOCH.TXT", "LEER.TXT",
                           "BILDER/ZWEI.TXT", "BILDER/ALT/LANG.TXT"}) {
    files.emplace_back(std::string("HEFT/") + name, FileBytes(root / "HEFT" / name));
  }
  return files;
}

const char* const TreeListing =
    "HEFT/\n"
    "HEFT/BILDER/\n"
    "HEFT/BILDER/ALT/\n"
    "HEFT/BILDER/ALT/LANG.TXT\n"
    "HEFT/BILDER/ZWEI.TXT\n"
    "HEFT/EINS.TXT\n"
    "HEFT/FILE_ID.DIZ\n"
    "HEFT/LEER.TXT\n"
    "HEFT/MAGAZIN.INI\n"
    "HEFT/NOCH.TXT\n"
    "HEFT/ZWEI.TXT\n";


TEST(ZipReaderTest, StoredAndDeflatedZipsReadBackAsPackedAndAsLibarchiveReadsThem) {
  if (LacksTools({"7z"})) return;
  for (const char* level : {"-mx=0", "-mx=9"}) {
    SCOPED_TRACE(level);
    TempDirectory work;
    const auto files = MakeTree(work);
    ASSERT_TRUE(ShellIn(work.Path(), std::string("7z a -tzip ") + level + " A.zip HEFT"));
    const std::string archive = (work.Path() / "A.zip").string();
    ReadResult read = ReadZip(OpenFileSource(archive), "A.zip");
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    ReadResult by_libarchive = ReadLibarchive(OpenFileSource(archive), "A.zip");
    MemoryTree* other = TreeOf(by_libarchive);
    ASSERT_NE(other, nullptr) << MessageOf(by_libarchive);

    EXPECT_EQ(Listing(*tree), TreeListing);
    EXPECT_EQ(Listing(*tree), Listing(*other));
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(ReadsBack(*tree, PathOf(name), bytes, {1, 7, 4096, 1 << 20}));
      EXPECT_EQ(ReadAll(*tree, PathOf(name), 4096), ReadAll(*other, PathOf(name), 4096));
    }
    // Opened again, also while another opening of it is half read, a file reads from its start.
    int error = 0;
    std::unique_ptr<VolumeFile> half = tree->Open(PathOf("HEFT/BILDER/ALT/LANG.TXT"), error);
    ASSERT_NE(half, nullptr);
    char block[1000];
    ASSERT_EQ(half->Read(block, sizeof block), 1000);
    EXPECT_TRUE(ReadsBack(*tree, PathOf("HEFT/BILDER/ALT/LANG.TXT"), files.back().second, {4096}));
    EXPECT_EQ(std::string(block, sizeof block), files.back().second.substr(0, sizeof block));
  }
}

// Where the packed bytes of the entry named `name` start in a ZIP: after its local header.
std::size_t DataOf(const std::string& zip, const std::string& name) {
  const std::size_t header = zip.find("PK\x03\x04");
  for (std::size_t at = header; at != std::string::npos; at = zip.find("PK\x03\x04", at + 1)) {
    auto le16 = [&](std::size_t offset) {
      return static_cast<std::size_t>(static_cast<unsigned char>(zip[offset]) |
                                      static_cast<unsigned char>(zip[offset + 1]) << 8);
    };
    const std::size_t name_size = le16(at + 26), extra_size = le16(at + 28);
    if (zip.compare(at + 30, name_size, name) == 0) return at + 30 + name_size + extra_size;
  }
  return std::string::npos;
}

// Deflate64 as 7-Zip writes it: the same files read back byte for byte, matches from up to 64 KiB
// back among them, and a damaged byte fails the read at the latest at its end.
TEST(ZipReaderTest, Deflate64ByItsOwnInflaterReadsBackAsPacked) {
  if (LacksTools({"7z"})) return;
  for (const char* level : {"-mx=1", "-mx=9"}) {
    SCOPED_TRACE(level);
    TempDirectory work;
    auto files = MakeTree(work);
    // 40 KiB that do not pack, twice: the second time a match from beyond deflate's 32 KiB.
    std::string noise(40 << 10, '\0');
    std::uint32_t state = 3;
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    work.Write("HEFT/WEIT.DAT", noise + GeneratedText(1000, 5) + noise);
    files.emplace_back("HEFT/WEIT.DAT", FileBytes(work.Path() / "HEFT" / "WEIT.DAT"));
    ASSERT_TRUE(ShellIn(work.Path(), std::string("7z a -tzip -mm=Deflate64 ") + level + " A.zip HEFT"));
    const std::string zip = FileBytes(work.Path() / "A.zip");
    ReadResult read = ReadZip(SourceOf(zip), "A.zip");
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(ReadsBack(*tree, PathOf(name), bytes, {1, 7, 4096, 1 << 20}));
    }
    std::string flipped = zip;
    const std::size_t at = DataOf(zip, "HEFT/BILDER/ALT/LANG.TXT") + 500;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
    ReadResult damaged = ReadZip(SourceOf(flipped), "A.zip");
    ASSERT_NE(TreeOf(damaged), nullptr);
    const std::string text = ReadAll(*TreeOf(damaged), PathOf("HEFT/BILDER/ALT/LANG.TXT"), 4096);
    EXPECT_EQ(text.substr(text.size() - 9), "(read -1)");
  }
}

TEST(ZipReaderTest, DamagedEntriesFailOnTheirReadsAndCutArchivesNeverCrash) {
  if (LacksTools({"7z"})) return;
  for (const char* level : {"-mx=0", "-mx=9"}) {
    SCOPED_TRACE(level);
    TempDirectory work;
    const auto files = MakeTree(work);
    ASSERT_TRUE(ShellIn(work.Path(), std::string("7z a -tzip ") + level + " A.zip HEFT"));
    const std::string zip = FileBytes(work.Path() / "A.zip");
    const std::string eins = FileBytes(fs::path(Klein) / "EINS.TXT");
    {
      SCOPED_TRACE("a flipped byte: the CRC, the packed data or the size fails, at the latest on the last read");
      const std::size_t at = DataOf(zip, "HEFT/EINS.TXT");
      ASSERT_NE(at, std::string::npos);
      std::string flipped = zip;
      flipped[at + 10] = static_cast<char>(flipped[at + 10] ^ 0x20);
      ReadResult read = ReadZip(SourceOf(flipped), "A.zip");
      MemoryTree* tree = TreeOf(read);
      ASSERT_NE(tree, nullptr) << MessageOf(read);
      for (std::size_t piece : {1, 7, 4096}) {
        const std::string text = ReadAll(*tree, PathOf("HEFT/EINS.TXT"), piece);
        ASSERT_GE(text.size(), 9u);
        EXPECT_EQ(text.substr(text.size() - 9), "(read -1)") << piece;
      }
      // A read after the failed one fails too.
      int error = 0;
      std::unique_ptr<VolumeFile> file = tree->Open(PathOf("HEFT/EINS.TXT"), error);
      ASSERT_NE(file, nullptr);
      char block[64 << 10];
      EXPECT_EQ(file->Read(block, sizeof block), -1);
      EXPECT_EQ(file->Read(block, sizeof block), -1);
      EXPECT_TRUE(ReadsBack(*tree, PathOf("HEFT/ZWEI.TXT"), FileBytes(fs::path(Klein) / "ZWEI.TXT"), {7}));
    }
    // Cut anywhere, an archive is no ZIP to this reader (its end record is gone), a message
    // naming it, or a tree whose files read as packed or fail.
    for (std::size_t cut = 0; cut < zip.size(); cut += cut < zip.size() - 300 ? 997 : 1) {
      SCOPED_TRACE(cut);
      ReadResult read = ReadZip(SourceOf(zip.substr(0, cut)), "A.zip");
      if (MemoryTree* tree = TreeOf(read)) {
        for (const auto& [name, bytes] : files) {
          const std::string text = ReadAll(*tree, PathOf(name), 4096);
          EXPECT_TRUE(text == bytes || text.find("(read -1)") != std::string::npos || text == "(error 57)") << name;
        }
      } else if (read) {
        EXPECT_EQ(MessageOf(read), "Das Archiv A.zip ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.");
      }
    }
    // With a piece cut out before the end, or a byte of the directory changed, the end record's
    // offsets and the directory's lie: the same, and reads that fail rather than read elsewhere.
    std::vector<std::string> damaged;
    for (std::size_t cut = 0; cut + 200 < zip.size(); cut += 1499) {
      damaged.push_back(zip.substr(0, cut) + zip.substr(cut + 200));
    }
    for (std::size_t at = zip.find("PK\x01\x02"); at < zip.size(); at += 5) {
      damaged.push_back(zip);
      damaged.back()[at] = static_cast<char>(damaged.back()[at] ^ 0x81);
    }
    ASSERT_NE(zip.find("PK\x01\x02"), std::string::npos);
    for (const std::string& bytes : damaged) {
      ReadResult read = ReadZip(SourceOf(bytes), "A.zip");
      if (MemoryTree* tree = TreeOf(read)) {
        const std::string listing = Listing(*tree);
        for (const auto& [name, file_bytes] : files) {
          const std::string text = ReadAll(*tree, PathOf(name), 4096);
          EXPECT_TRUE(text == file_bytes || text.find("(read -1)") != std::string::npos || text == "(error 57)" ||
                      text == "(error 53)")
              << name << " in\n" << listing;
        }
      } else if (read) {
        EXPECT_EQ(MessageOf(read), "Das Archiv A.zip ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.");
      }
    }
  }
}

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
std::string Le32(unsigned v) { return Le16(v & 0xffff) + Le16(v >> 16); }

constexpr std::uint16_t Stored = 0;

struct ZipEntry {
  std::string name;
  std::uint16_t method = 0;
  std::string data;          // as packed
  unsigned size = 0;         // unpacked
  unsigned crc = 0;
  unsigned made_by = 10;     // MS-DOS, version 1.0
  unsigned external = 0;
};

std::string Le64(std::uint64_t v) { return Le32(static_cast<unsigned>(v)) + Le32(static_cast<unsigned>(v >> 32)); }

// A ZIP laid out byte by byte, as old PKZIP versions wrote them; `lie` changes the end record's
// fields after the fact (entries at 10, directory size at 12, its offset at 16). With `zip64`
// the counts are in the ZIP64 end record, the end record's fields full.
std::string ZipOf(const std::vector<ZipEntry>& entries, const std::function<void(std::string&)>& lie = {},
                  bool zip64 = false) {
  std::string locals, central;
  for (const ZipEntry& e : entries) {
    const std::string common = Le16(0) + Le16(e.method) + Le16(0) + Le16(0x21) + Le32(e.crc) +
                               Le32(static_cast<unsigned>(e.data.size())) + Le32(e.size) +
                               Le16(static_cast<unsigned>(e.name.size())) + Le16(0);
    central += "PK\x01\x02" + Le16(e.made_by) + Le16(10) + common + Le16(0) + Le16(0) + Le16(0) + Le32(e.external) +
               Le32(static_cast<unsigned>(locals.size())) + e.name;
    locals += "PK\x03\x04" + Le16(10) + common + e.name + e.data;
  }
  std::string records;
  unsigned count = static_cast<unsigned>(entries.size());
  if (zip64) {
    const std::size_t record_at = locals.size() + central.size();
    records = "PK\x06\x06" + Le64(44) + Le16(45) + Le16(45) + Le32(0) + Le32(0) + Le64(entries.size()) +
              Le64(entries.size()) + Le64(central.size()) + Le64(locals.size()) + "PK\x06\x07" + Le32(0) +
              Le64(record_at) + Le32(1);
    count = 0xFFFF;
  }
  std::string end = "PK\x05\x06" + Le16(0) + Le16(0) + Le16(count) + Le16(count) +
                    Le32(static_cast<unsigned>(central.size())) + Le32(static_cast<unsigned>(locals.size())) + Le16(0);
  if (lie) lie(end);
  return locals + central + records + end;
}

ZipEntry StoredEntry(const std::string& name, const std::string& bytes) {
  ZipEntry e{name, 0, bytes, static_cast<unsigned>(bytes.size())};
  e.crc = Crc32(0, bytes.data(), bytes.size());
  return e;
}

TEST(ZipReaderTest, ArchivesWithOtherMethodsOrEncryptionAreLeftToLibarchive) {
  // Imploded, as PKZIP 1 packed; Shrink, Reduce, bzip2 and LZMA the same way (Deflate64 is read here).
  for (int method : {1, 2, 5, 6, 12, 14}) {
    SCOPED_TRACE(method);
    ZipEntry odd{"VORWORT.TXT", static_cast<std::uint16_t>(method), "xxxxxxxx", 16, 0x12345678};
    const std::string zip = ZipOf({StoredEntry("EINS.TXT", "eins\r\n"), odd});
    EXPECT_EQ(MessageOf(ReadZip(SourceOf(zip), "HEFT.ZIP")), "(nullopt)");
  }
  const std::string imploded = ZipOf({ZipEntry{"VORWORT.TXT", 6, "xxxxxxxx", 16, 0x12345678}});
  EXPECT_EQ(MessageOf(ReadLibarchive(SourceOf(imploded), "HEFT.ZIP")),
            "Das Archiv HEFT.ZIP lässt sich nicht lesen: VORWORT.TXT ist mit dem Verfahren Implode gepackt, das "
            "magazin nicht entpacken kann.");

  if (LacksTools({"7z"})) return;
  TempDirectory work;
  MakeTree(work);
  ASSERT_TRUE(ShellIn(work.Path(), "7z a -tzip -pgeheim A.zip HEFT"));
  const std::string archive = (work.Path() / "A.zip").string();
  EXPECT_EQ(MessageOf(ReadZip(OpenFileSource(archive), "A.zip")), "(nullopt)");
  EXPECT_NE(MessageOf(ReadLibarchive(OpenFileSource(archive), "A.zip")).find("verschlüsselt"), std::string::npos);
}

TEST(ZipReaderTest, BytesThatAreNoZipAreLeftToOthers) {
  const std::string zip = ZipOf({StoredEntry("EINS.TXT", "eins\r\n")});
  const std::string cases[] = {
      "",
      "PK\x05\x06",
      FileBytes(fs::path(Klein) / "MAGAZIN.INI"),
      std::string(100, '\xff'),
      zip + std::string(1024, '\0'),  // a ZIP inside something longer, as the last file of a tar
      zip.substr(0, zip.size() - 1),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(MessageOf(ReadZip(SourceOf(bytes), "HEFT.ZIP")), "(nullopt)");
  }
}

TEST(ZipReaderTest, ADirectoryThatLiesIsNamedDamaged) {
  const std::vector<ZipEntry> entries = {StoredEntry("EINS.TXT", "eins\r\n"), StoredEntry("ZWEI.TXT", "zwei\r\n")};
  auto put32 = [](std::size_t at, unsigned value) {
    return [at, value](std::string& end) { end.replace(at, 4, Le32(value)); };
  };
  auto put16 = [](std::size_t at, unsigned value) {
    return [at, value](std::string& end) { end.replace(at, 2, Le16(value)); };
  };
  const std::function<void(std::string&)> lies[] = {
      put32(12, 0x7fffffff),  // a directory larger than the file
      put32(16, 0x7fffffff),  // a directory past its end
      put16(10, 40),          // more entries than the directory holds
  };
  for (const auto& lie : lies) {
    EXPECT_EQ(MessageOf(ReadZip(SourceOf(ZipOf(entries, lie)), "HEFT.ZIP")),
              "Das Archiv HEFT.ZIP ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.");
  }
  ZipEntry too_long = StoredEntry("EINS.TXT", "eins\r\n");
  too_long.data.resize(too_long.data.size() + 100);
  std::string zip = ZipOf({too_long});
  zip.erase(30 + 8 + 6, 100);  // the packed size goes past the directory and the file
  zip.replace(zip.size() - 6, 4, Le32(30 + 8 + 6));
  EXPECT_EQ(MessageOf(ReadZip(SourceOf(zip), "HEFT.ZIP")),
            "Das Archiv HEFT.ZIP ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.");
}

TEST(ZipReaderTest, NamesStayInsideAndLinksAreListedNotOpened) {
  constexpr unsigned Unix = 3 << 8 | 30;
  ZipEntry link = StoredEntry("LINK.TXT", "/etc/passwd");
  link.made_by = Unix;
  link.external = 0120777u << 16;
  ZipEntry unix_file = StoredEntry("UNIX.TXT", "u");
  unix_file.made_by = Unix;
  unix_file.external = 0100644u << 16;
  ZipEntry dos_directory = StoredEntry("ALT", "");
  dos_directory.external = 0x10;
  const std::string zip = ZipOf({StoredEntry("../../BOESE.TXT", "a"), StoredEntry("C:\\DOS\\Y.TXT", "c"),
                                 StoredEntry("LEER/", ""), link, unix_file, dos_directory, StoredEntry("", "x")});
  ReadResult read = ReadZip(SourceOf(zip), "HEFT.ZIP");
  MemoryTree* tree = TreeOf(read);
  ASSERT_NE(tree, nullptr) << MessageOf(read);
  EXPECT_EQ(Listing(*tree), "ALT/\nBOESE.TXT\nDOS/\nDOS/Y.TXT\nLEER/\nLINK.TXT@\nUNIX.TXT\n");
  EXPECT_EQ(ReadAll(*tree, {"BOESE.TXT"}), "a");
  EXPECT_EQ(ReadAll(*tree, {"DOS", "Y.TXT"}), "c");
  EXPECT_EQ(ReadAll(*tree, {"UNIX.TXT"}), "u");
  EXPECT_EQ(ReadAll(*tree, {"LINK.TXT"}), "(error 53)");
}

TEST(ZipReaderTest, ListingsPastTheCapsAreRefusedNamingTheCap) {
  {
    SCOPED_TRACE("entries, counted in the ZIP64 end record");
    std::vector<ZipEntry> entries;
    for (std::size_t i = 0; i <= MemoryTree::MaxEntries; ++i) {
      entries.push_back(StoredEntry("F" + std::to_string(i), ""));
    }
    EXPECT_EQ(MessageOf(ReadZip(SourceOf(ZipOf(entries, {}, true)), "HEFT.ZIP")),
              "Das Archiv HEFT.ZIP ist zu groß für magazin: mehr als 65536 Einträge.");
    entries.resize(3);
    ReadResult read = ReadZip(SourceOf(ZipOf(entries, {}, true)), "HEFT.ZIP");
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    EXPECT_EQ(Listing(*tree), "F0\nF1\nF2\n");
    // A count of millions is refused as it stands, before a record is read.
    std::string claims = ZipOf(entries, {}, true);
    const std::size_t record = claims.find("PK\x06\x06");
    ASSERT_NE(record, std::string::npos);
    claims.replace(record + 24, 8, Le32(5000000) + Le32(0));
    claims.replace(record + 32, 8, Le32(5000000) + Le32(0));
    auto counting = std::make_shared<CountingSource>(SourceOf(claims));
    EXPECT_EQ(MessageOf(ReadZip(counting, "HEFT.ZIP")),
              "Das Archiv HEFT.ZIP ist zu groß für magazin: mehr als 65536 Einträge.");
    EXPECT_LE(counting->read, 2 * claims.size());  // the end records, read from the tail, and no directory
  }
  {
    SCOPED_TRACE("a name");
    EXPECT_EQ(MessageOf(ReadZip(SourceOf(ZipOf({StoredEntry(std::string(1025, 'N'), "")})), "HEFT.ZIP")),
              "Das Archiv HEFT.ZIP ist zu groß für magazin: ein Name mit mehr als 1024 Zeichen.");
  }
}

TEST(ZipReaderTest, ThePiecesOfASplitArchiveSayWhatTheyAre) {
  if (LacksTools({"zip"})) return;
  TempDirectory work;
  MakeTree(work);
  std::string noise(200 << 10, '\0');
  std::uint32_t state = 7;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  work.Write("HEFT/GROSS.DAT", noise);
  ASSERT_TRUE(ShellIn(work.Path(), "zip -q -r -s 64k A.zip HEFT"));
  for (const char* piece : {"A.z01", "A.z02", "A.zip"}) {
    SCOPED_TRACE(piece);
    const std::string message = MessageOf(ReadZip(OpenFileSource((work.Path() / piece).string()), piece));
    if (std::string(piece) == "A.z02") {
      EXPECT_EQ(message, "(nullopt)");  // a middle piece starts anywhere: nothing to know it by
    } else {
      EXPECT_EQ(message, "Das Archiv " + std::string(piece) +
                             " ist ein Teil eines mehrteiligen Archivs; magazin liest nur Archive aus einem Stück.");
    }
  }
}

TEST(ZipReaderTest, ADeflatedEntryIsUnpackedOnlyAsFarAsItIsRead) {
  if (LacksTools({"7z"})) return;
  TempDirectory work;
  MakeTree(work);
  work.Write("HEFT/NULLEN.DAT", std::string(16 << 20, '\0'));
  ASSERT_TRUE(ShellIn(work.Path(), "7z a -tzip -mx=9 A.zip HEFT"));
  auto counting = std::make_shared<CountingSource>(OpenFileSource((work.Path() / "A.zip").string()));
  ReadResult read = ReadZip(counting, "A.zip");
  MemoryTree* tree = TreeOf(read);
  ASSERT_NE(tree, nullptr) << MessageOf(read);
  const std::uint64_t listing = counting->read;
  int error = 0;
  std::unique_ptr<VolumeFile> file = tree->Open({"HEFT", "NULLEN.DAT"}, error);
  ASSERT_NE(file, nullptr);
  char block[4096];
  ASSERT_EQ(file->Read(block, sizeof block), 4096);
  EXPECT_EQ(std::string(block, sizeof block), std::string(sizeof block, '\0'));
  EXPECT_LE(counting->read - listing, std::uint64_t{17} << 10);
  EXPECT_LT(counting->read, counting->Size() / 4) << "of " << counting->Size();
  EXPECT_EQ(ReadAll(*tree, {"HEFT", "NULLEN.DAT"}, 1 << 20), std::string(16 << 20, '\0'));
}

}  // namespace
}  // namespace magazin
