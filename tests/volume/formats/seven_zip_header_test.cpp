// A 7z's header read before libarchive: what real archives declare, and a header declaring more
// files than a listing takes refused before libarchive parses it.
#include "volume/formats/seven_zip_header.h"

#include <gtest/gtest.h>

#include "tests/volume/tree_reading.h"
#include "volume/formats/archive_reader.h"
#include "volume/formats/checksums.h"

namespace magazin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Checks 7z headers from two sides. Archives packed by the 7z tool go through HeaderOf, which
// reads the start record first, since only that says where the header lies and how long it is.
// Archives laid out by hand in EmptyFiles7z go through ReadLibarchive instead, so that the cap on
// entries shows in its message.
SevenZipHeader HeaderOf(const std::string& archive) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(archive.data());
  const SevenZipStart start = ReadSevenZipStart(bytes, archive.size());
  // EXPECT, not ASSERT: the function returns a value, so the failure is recorded here and the next
  // line returns early.
  EXPECT_TRUE(start.is_7z);
  if (!start.is_7z || start.header_offset + start.header_size > archive.size()) return {};
  return ReadSevenZipHeader(bytes + start.header_offset, static_cast<std::size_t>(start.header_size));
}

TEST(SevenZipHeaderTest, RealHeadersSayWhereTheyAreAndHowManyFiles) {
  if (LacksTools({"7z"})) return;
  TempDirectory work;
  CopyIssue(work.Path() / "HEFT");
  // With -mhc=off the header stays unpacked, which gives the Plain kind below; -ms=off also turns
  // solid packing off.
  ASSERT_TRUE(ShellIn(work.Path(), "7z a -t7z packed.7z HEFT && 7z a -t7z -mhc=off plain.7z HEFT && "
                                   "7z a -t7z -ms=off -mhc=off loose.7z HEFT"));
  const SevenZipHeader packed = HeaderOf(FileBytes(work.Path() / "packed.7z"));
  EXPECT_EQ(packed.kind, SevenZipHeader::Kind::Encoded);
  EXPECT_EQ(packed.lzma_properties.size(), 5u);
  EXPECT_GT(packed.unpack_size, 0u);
  // The issue's four files and its folder.
  for (const char* name : {"plain.7z", "loose.7z"}) {
    SCOPED_TRACE(name);
    const SevenZipHeader plain = HeaderOf(FileBytes(work.Path() / name));
    EXPECT_EQ(plain.kind, SevenZipHeader::Kind::Plain);
    EXPECT_EQ(plain.files, 5u);
  }
}

// A 7z of `files` empty files named "A", its header as it is (not packed), declaring `declared`.
std::string EmptyFiles7z(std::uint32_t files, std::uint32_t declared) {
  // The leading one bits of the first byte count the bytes that follow, low byte first: 3 becomes
  // F0 03 00 00 00.
  auto number = [](std::size_t value) {
    std::string bytes(1, static_cast<char>(0xF0));  // four bytes follow
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
  };
  // One bit per file, rounded up to whole bytes: 3 files take (3 + 7) / 8 = 1 byte.
  const std::string bits((files + 7) / 8, '\xFF');
  std::string names;
  // UTF-16, low byte first: two bytes for the letter, two for the end of the name.
  for (std::uint32_t i = 0; i < files; ++i) names += std::string("A\0\0\0", 4);
  // The size of the names counts the zero byte before them, hence the + 1: 3 files give 12 + 1 =
  // 13.
  const std::string header = std::string("\x01\x05", 2) + number(declared) + "\x0E" + number(bits.size()) + bits +
                             "\x0F" + number(bits.size()) + bits + "\x11" + number(names.size() + 1) +
                             std::string(1, '\0') + names + std::string(2, '\0');
  // Offset, size and CRC of the header; the offset stays 0 because the header follows directly.
  std::string start(20, '\0');
  for (int i = 0; i < 8; ++i) start[8 + i] = static_cast<char>(static_cast<std::uint64_t>(header.size()) >> (8 * i));
  const std::uint32_t crc = Crc32(0, header.data(), header.size());
  for (int i = 0; i < 4; ++i) start[16 + i] = static_cast<char>(crc >> (8 * i));
  // Taken only now, because it covers the size and the CRC filled in above.
  const std::uint32_t start_crc = Crc32(0, start.data(), start.size());
  std::string archive = std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  for (int i = 0; i < 4; ++i) archive += static_cast<char>(start_crc >> (8 * i));
  return archive + start + header;
}

TEST(SevenZipHeaderTest, MoreFilesThanTheCapAreRefusedBeforeLibarchiveParsesThem) {
  auto source = [](const std::string& bytes) { return MemorySource({bytes.begin(), bytes.end()}); };
  // All three files share one name, so the listing shows it once.
  ReadResult few = ReadLibarchive(source(EmptyFiles7z(3, 3)), "LEER.7Z");
  ASSERT_NE(TreeOf(few), nullptr) << MessageOf(few);
  EXPECT_EQ(Listing(*TreeOf(few)), "A\n");
  const std::string refused = "Das Archiv LEER.7Z ist zu groß für magazin: mehr als 65536 Einträge.";
  EXPECT_EQ(MessageOf(ReadLibarchive(source(EmptyFiles7z(MemoryTree::MaxEntries + 1, MemoryTree::MaxEntries + 1)),
                                     "LEER.7Z")),
            refused);
  // The count is believed as declared, whatever follows it.
  EXPECT_EQ(MessageOf(ReadLibarchive(source(EmptyFiles7z(3, 50000000)), "LEER.7Z")), refused);
}

}  // namespace
}  // namespace magazin
