// ARJ archives read without the archiver: made at test time with the real one in every method,
// listed and read back byte for byte in blocks of any size, plus damaged, encrypted, split and
// hostile copies; and the decoder's codes built from hostile lengths.
#include "volume/formats/arj_reader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "tests/volume/tree_reading.h"
#include "volume/formats/lzh_decoder.h"

namespace magazin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

ReadResult ReadBytes(const std::string& bytes, const std::string& name = "HEFT.ARJ") {
  return ReadArj(MemorySource({bytes.begin(), bytes.end()}), name);
}

// A few hundred KB that take every path of the decoders: repeated lines (long matches, near and
// far), text that varies (short matches, many literals), noise (literals of every byte value, a
// literal code of long codes) and a long run of one byte (matches of the longest length).
std::string LargeText() {
  std::string text;
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int line = 0; line < 4000; ++line) {
    text += "Zeile " + std::to_string(line % 97) + ": Das Heft erscheint jeden Monat mit neuen Artikeln.\r\n";
    if (line % 13 == 0) text += std::string(next() % 300, static_cast<char>('a' + next() % 26)) + "\r\n";
  }
  for (int i = 0; i < 40000; ++i) text += static_cast<char>(next() >> 24);
  text += std::string(30000, ' ');
  for (int i = 0; i < 60000; ++i) text += static_cast<char>('A' + (next() >> 16) % 8);
  return text;
}

// The issue and a few more files, and its archive in each method, made once for all tests.
class ArjReaderTest : public ArchivesMadeOnce<ArjReaderTest> {
 public:
  static constexpr const char* Tool = "arj";
  static void Make(const TempDirectory& work) {
    fs::create_directories(Source() / "LEER");
    work.Write("heft/GROSS.TXT", LargeText());
    work.Write("heft/SUB/TIEF/X.TXT", "hallo\r\n");
    work.Write("heft/SUB/NULL.TXT", "");
    for (int method = 0; method <= 4; ++method) {
      ASSERT_TRUE(ShellIn(Source(), "arj a -y -r -a1 -m" + std::to_string(method) + " ../M" + std::to_string(method) + ".ARJ '*'"));
    }
  }

 protected:
  static std::string Archive(int method) { return WorkFile("M" + std::to_string(method) + ".ARJ"); }
};

// Where the packed bytes of the entry stored as `name` start: after its name, an empty comment,
// the header's CRC and the end of the (absent) extended headers.
std::size_t DataOf(const std::string& archive, const std::string& name) {
  const std::size_t at = archive.find(name + '\0');
  EXPECT_NE(at, std::string::npos) << name;
  return at + name.size() + 1 + 1 + 4 + 2;
}

// The header whose name is `name`: its start (the 0x60 0xEA), found by first_hdr_size, which
// stands that many bytes before the name.
std::size_t HeaderOf(const std::string& archive, const std::string& name) {
  const std::size_t at = archive.find(name + '\0');
  for (std::size_t size = 30; size < 256 && size + 4 <= at; ++size) {
    if (static_cast<unsigned char>(archive[at - size]) == size && archive[at - size - 4] == '\x60' &&
        archive[at - size - 3] == '\xEA') {
      return at - size - 4;
    }
  }
  ADD_FAILURE() << "kein Kopf vor " << name;
  return 0;
}

// Sets the header's CRC right after a change of its bytes.
void Reseal(std::string& archive, std::size_t header) {
  const std::size_t basic_size =
      static_cast<unsigned char>(archive[header + 2]) + std::size_t{static_cast<unsigned char>(archive[header + 3])} * 256;
  const std::uint32_t crc = Crc32(0, archive.data() + header + 4, basic_size);
  for (int i = 0; i < 4; ++i) archive[header + 4 + basic_size + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
}

TEST_F(ArjReaderTest, EveryMethodListsAndReadsTheFilesByteForByte) {
  const std::string expected_listing =
      "EINS.TXT\nFILE_ID.DIZ\nGROSS.TXT\nLEER/\nMAGAZIN.INI\nSUB/\nSUB/NULL.TXT\nSUB/TIEF/\nSUB/TIEF/X.TXT\nZWEI.TXT\n";
  const std::vector<std::string> files = {"EINS.TXT", "FILE_ID.DIZ", "GROSS.TXT", "MAGAZIN.INI",
                                          "SUB/NULL.TXT", "SUB/TIEF/X.TXT", "ZWEI.TXT"};
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE("-m" + std::to_string(method));
    const ReadResult read = ReadBytes(Archive(method));
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr) << MessageOf(read);
    EXPECT_EQ(Listing(*tree), expected_listing);
    for (const std::string& name : files) {
      ASSERT_TRUE(ReadsBack(*tree, PathOf(name), Original(name), {1, 7, 4096, std::size_t{1} << 20})) << name;
    }
  }
}

TEST_F(ArjReaderTest, ReadingPartOfAnEntryUnpacksOnlyThatFar) {
  // Bytes past what is read are never fetched: damage after the first blocks goes unnoticed.
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE("-m" + std::to_string(method));
    std::string archive = Archive(method);
    const std::size_t data = DataOf(archive, "GROSS.TXT");
    for (std::size_t i = data + 20000; i < data + 30000; ++i) archive[i] = static_cast<char>(~archive[i]);
    const ReadResult read = ReadBytes(archive);
    MemoryTree* tree = TreeOf(read);
    ASSERT_NE(tree, nullptr);
    int error = 0;
    std::unique_ptr<VolumeFile> file = tree->Open({"GROSS.TXT"}, error);
    ASSERT_NE(file, nullptr);
    std::string start(4096, '\0');
    ASSERT_EQ(file->Read(start.data(), start.size()), 4096);
    EXPECT_EQ(start, Original("GROSS.TXT").substr(0, 4096));
  }
}

TEST_F(ArjReaderTest, AFlippedDataByteFailsTheRead) {
  // A flip in a packed stream may leave the bytes as they were (a match moved to an equal place
  // in repeated text); otherwise the read fails, by the decoder or by the CRC: never wrong bytes.
  const std::string original = Original("GROSS.TXT");
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE("-m" + std::to_string(method));
    int failed = 0;
    int flips = 0;
    for (std::size_t into = 0; into < 20000; into += 797, ++flips) {
      std::string archive = Archive(method);
      archive[DataOf(archive, "GROSS.TXT") + into] ^= 0x10;
      const ReadResult read = ReadBytes(archive);
      MemoryTree* tree = TreeOf(read);
      ASSERT_NE(tree, nullptr) << MessageOf(read);
      const std::string got = ReadAll(*tree, {"GROSS.TXT"}, 4096);
      if (got.ends_with("(read -1)")) {
        ++failed;
      } else {
        EXPECT_TRUE(got == original) << "Byte " << into << ": " << got.size() << " Bytes, falsch und ohne Fehler";
      }
      EXPECT_EQ(ReadAll(*tree, {"EINS.TXT"}, 4096), Original("EINS.TXT"));
    }
    EXPECT_GE(failed, method == 0 ? flips : flips / 2);
  }
}

TEST_F(ArjReaderTest, ATruncatedArchiveGivesTheMessageOrAFailedRead) {
  for (int method : {0, 1, 4}) {
    SCOPED_TRACE("-m" + std::to_string(method));
    const std::string archive = Archive(method);
    for (std::size_t size = 0; size < archive.size(); size += size < 2000 ? 1 : 997) {
      const ReadResult read = ReadBytes(archive.substr(0, size));
      MemoryTree* tree = TreeOf(read);
      if (tree == nullptr) {
        // Cut inside the main header, it is no ARJ archive; after it, a damaged one.
        const std::string message = MessageOf(read);
        EXPECT_TRUE(message == "(nullopt)" || message.starts_with("Das Archiv HEFT.ARJ ist beschädigt: ")) << message;
        continue;
      }
      ADD_FAILURE() << "ohne Ende gelesen bei " << size << " Bytes";
    }
    EXPECT_EQ(MessageOf(ReadBytes(archive.substr(0, DataOf(archive, "GROSS.TXT") + 10))),
              "Das Archiv HEFT.ARJ ist beschädigt: GROSS.TXT fehlt zum Teil.");
  }
}

TEST_F(ArjReaderTest, EncryptedSplitAndUnknownEntriesAreNamed) {
  const fs::path source = Source();
  ASSERT_TRUE(ShellIn(source, "arj a -y -gGeheim ../G.ARJ EINS.TXT ZWEI.TXT"));
  EXPECT_EQ(MessageOf(ReadBytes(WorkFile("G.ARJ"))),
            "Das Archiv HEFT.ARJ lässt sich nicht lesen: EINS.TXT ist verschlüsselt.");

  ASSERT_TRUE(ShellIn(source, "arj a -y -m0 -v60K ../V.ARJ GROSS.TXT"));
  EXPECT_EQ(MessageOf(ReadBytes(WorkFile("V.ARJ"))),
            "Das Archiv HEFT.ARJ ist ein Teil eines mehrteiligen Archivs; magazin liest nur Archive aus einem Stück.");

  std::string archive = Archive(1);
  const std::size_t header = HeaderOf(archive, "ZWEI.TXT");
  archive[header + 4 + 5] = 7;
  Reseal(archive, header);
  EXPECT_EQ(MessageOf(ReadBytes(archive)),
            "Das Archiv HEFT.ARJ lässt sich nicht lesen: ZWEI.TXT ist mit dem Verfahren 7 gepackt, das magazin nicht kennt.");

  // A header whose CRC does not match is damage, not a file.
  archive = Archive(1);
  archive[HeaderOf(archive, "ZWEI.TXT") + 4 + 12] ^= 1;
  EXPECT_TRUE(MessageOf(ReadBytes(archive)).starts_with("Das Archiv HEFT.ARJ ist beschädigt: ")) << MessageOf(ReadBytes(archive));
}

TEST_F(ArjReaderTest, BidsOnlyOnAnArjMainHeaderAtTheStartOrAfterAProgram) {
  const std::string archive = Archive(1);
  const std::string stub = "MZ" + std::string(3000, '\x90');
  struct Case {
    const char* what;
    std::string bytes;
    bool bids;
  };
  const Case cases[] = {
      {"archive", archive, true},
      {"self-extractor", stub + archive, true},
      {"archive after other bytes", std::string(3000, 'x') + archive, false},
      {"empty", "", false},
      {"header id alone", "\x60\xEA", false},
      {"main header with a wrong CRC", archive.substr(0, 8) + '\x55' + archive.substr(9), false},
      {"stub without an archive", stub, false},
      {"ZIP", std::string("PK\x03\x04", 4) + std::string(100, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult read = ReadBytes(c.bytes);
    EXPECT_EQ(read.has_value(), c.bids) << MessageOf(read);
    if (c.bids) {
      ASSERT_NE(TreeOf(read), nullptr) << MessageOf(read);
      EXPECT_EQ(ReadAll(*TreeOf(read), {"MAGAZIN.INI"}, 4096), Original("MAGAZIN.INI"));
    }
  }
}

TEST_F(ArjReaderTest, StoredNamesStayInsideTheTree) {
  // A name the archiver would never store, put in the place of one it did (same length).
  std::string archive = Archive(0);
  const std::size_t at = archive.find(std::string("SUB/TIEF/X.TXT") + '\0');
  ASSERT_NE(at, std::string::npos);
  archive.replace(at, 14, "../../../X.TXT");
  Reseal(archive, HeaderOf(archive, "../../../X.TXT"));
  const ReadResult read = ReadBytes(archive);
  ASSERT_NE(TreeOf(read), nullptr) << MessageOf(read);
  EXPECT_EQ(ReadAll(*TreeOf(read), {"X.TXT"}, 4096), "hallo\r\n");
}

// The decoder's codes: lengths that leave codes over or unused are refused.
TEST(HuffmanCodeTest, RefusesLengthsThatMakeNoCompleteCode) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> lengths;
    bool complete;
  };
  const Case cases[] = {
      {"two of one bit", {1, 1}, true},
      {"1, 2, 3, 3", {1, 2, 3, 3}, true},
      {"with unused symbols", {0, 2, 0, 2, 2, 2}, true},
      {"one of one bit", {1, 0, 0}, false},
      {"three of one bit", {1, 1, 1}, false},
      {"1, 2, 2, 3", {1, 2, 2, 3}, false},
      {"none", {0, 0, 0, 0}, false},
      {"a length of 17", {1, 17, 17}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HuffmanCode code;
    EXPECT_EQ(code.Build(c.lengths.data(), static_cast<int>(c.lengths.size()), 8), c.complete);
  }
}

// Bits written most significant first, as the packed streams have them.
std::string Bits(const std::vector<std::pair<std::uint32_t, int>>& fields) {
  std::string bytes;
  int used = 8;
  for (const auto& [value, width] : fields) {
    for (int bit = width - 1; bit >= 0; --bit) {
      if (used == 8) {
        bytes += '\0';
        used = 0;
      }
      if ((value >> bit) & 1) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used));
      ++used;
    }
  }
  return bytes;
}

// A block of `count` symbols whose codes each have one symbol of no bits.
std::vector<std::pair<std::uint32_t, int>> OneSymbolFields(std::uint32_t count, std::uint32_t literal, std::uint32_t position) {
  return {{count, 16}, {0, 5}, {0, 5}, {0, 9}, {literal, 9}, {0, 5}, {position, 5}};
}

std::string OneSymbolBlock(std::uint32_t count, std::uint32_t literal, std::uint32_t position) {
  return Bits(OneSymbolFields(count, literal, position));
}

std::ptrdiff_t DecodeBytes(const std::string& packed, std::size_t size, std::string& out) {
  LzhDecoder decoder(MemorySource({packed.begin(), packed.end()}), 0, packed.size(), ArjLzhParameters);
  out.assign(size, '\0');
  return decoder.Decode(out.data(), size);
}

TEST(LzhDecoderTest, DecodesCodesOfOneSymbolAndRefusesDistancesBeforeTheStart) {
  std::string out;
  EXPECT_EQ(DecodeBytes(OneSymbolBlock(1000, 'A', 0), 1000, out), 1000);
  EXPECT_EQ(out, std::string(1000, 'A'));
  // The block ends: the next one's start is past the packed bytes.
  EXPECT_EQ(DecodeBytes(OneSymbolBlock(1000, 'A', 0), 1001, out), -1);
  // A match of 3 at distance 1 before anything was produced.
  EXPECT_EQ(DecodeBytes(OneSymbolBlock(1, 256, 0), 3, out), -1);
  // A block of no symbols, a symbol past the literal code, a position symbol past the code.
  EXPECT_EQ(DecodeBytes(OneSymbolBlock(0, 'A', 0), 1, out), -1);
  EXPECT_EQ(DecodeBytes(OneSymbolBlock(1, 510, 0), 1, out), -1);
  EXPECT_EQ(DecodeBytes(OneSymbolBlock(1, 'A', 17), 1, out), -1);
}

TEST(LzhDecoderTest, AFewBytesStandForMegabytesReadOnlyAsFarAsAsked) {
  // One literal, then a block of 65535 matches of 256 bytes at distance 1: 16 MiB in 14 bytes.
  // Reads of odd sizes cut the matches anywhere; what was not asked for is never made.
  std::vector<std::pair<std::uint32_t, int>> fields = OneSymbolFields(1, 'A', 0);
  for (const auto& field : OneSymbolFields(65535, 509, 0)) fields.push_back(field);
  const std::string packed = Bits(fields);
  LzhDecoder decoder(MemorySource({packed.begin(), packed.end()}), 0, packed.size(), ArjLzhParameters);
  std::string out(1 << 20, '\0');
  std::size_t done = 0;
  for (std::size_t block = 1; done < out.size(); block = block * 7 % 5000 + 1) {
    const std::size_t size = std::min(block, out.size() - done);
    ASSERT_EQ(decoder.Decode(out.data() + done, size), static_cast<std::ptrdiff_t>(size)) << "nach " << done;
    done += size;
  }
  EXPECT_EQ(out, std::string(out.size(), 'A'));
}

}  // namespace
}  // namespace magazin
