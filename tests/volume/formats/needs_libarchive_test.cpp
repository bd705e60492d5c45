// The formats only libarchive reads, named by their first bytes where it is missing.
#include "volume/formats/needs_libarchive.h"

#include <gtest/gtest.h>

namespace magazin {
namespace {

// Wraps raw bytes in a memory source and asks which format they show, then checks the answer
// against a table of signatures; the start of a ZIP, INI text and empty input must give an empty
// name.
std::string Named(std::string bytes) {
  auto source = MemorySource({bytes.begin(), bytes.end()});
  return FormatNeedingLibarchive(*source);
}

TEST(NeedsLibarchiveTest, FormatsAreNamedByTheirSignatures) {
  std::string tar(1024, '\0');
  tar.replace(257, 5, "ustar");
  // The ISO 9660 mark sits in sector 16: 16 * 2048 = 0x8000, plus one type byte, gives 0x8001.
  std::string iso(0x9000, '\0');
  iso.replace(0x8001, 5, "CD001");
  const struct {
    std::string bytes;
    const char* named;
  } cases[] = {
      {std::string("7z\xBC\xAF\x27\x1C\0\x04", 8), "ein 7z-Archiv"},
      {"Rar!\x1A\x07\x01", "ein RAR-Archiv"},
      {std::string("MSCF\0\0\0\0", 8), "ein Cabinet-Archiv (CAB)"},
      {"\x1F\x8B\x08", "mit gzip gepackt"},
      {"BZh91AY", "mit bzip2 gepackt"},
      {std::string("\xFD" "7zXZ\0", 6), "mit xz gepackt"},
      {tar, "ein tar-Archiv"},
      {iso, "ein CD-ROM-Abbild (ISO 9660)"},
      {"PK\x03\x04", ""},
      {"[MAGAZIN]\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 8));
    EXPECT_EQ(Named(c.bytes), c.named);
  }
}

}  // namespace
}  // namespace magazin
