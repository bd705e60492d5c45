// A 7z's header held to the listing's caps before libarchive parses it whole.
#include "volume/formats/seven_zip_check.h"

#include <vector>

#include "volume/formats/libarchive_reading.h"
#include "volume/formats/seven_zip_header.h"
#include "volume/memory_tree.h"

namespace magazin {

namespace {

// The most a 7z header may unpack to: a few dozen bytes for each of the most entries a listing
// takes, and its names.
constexpr std::uint64_t MaxSevenZipHeader = std::uint64_t{24} << 20;

// A 7z header packed by LZMA, unpacked through libarchive's raw LZMA reading; empty when it
// cannot be (then libarchive, reading the archive, says why).
std::vector<unsigned char> UnpackedSevenZipHeader(ByteSource& source, const SevenZipHeader& header) {
  const std::uint64_t at = SevenZipStartBytes + header.pack_position;
  if (at < header.pack_position || header.pack_size > MaxSevenZipHeader || at > source.Size() ||
      header.pack_size > source.Size() - at) {
    return {};
  }
  // The ".lzma" form: the coder's five property bytes, the unpacked size, the packed bytes.
  std::vector<char> lzma(header.lzma_properties.begin(), header.lzma_properties.end());
  for (int i = 0; i < 8; ++i) lzma.push_back(static_cast<char>(header.unpack_size >> (8 * i) & 0xFF));
  const std::size_t packed_at = lzma.size();
  lzma.resize(packed_at + static_cast<std::size_t>(header.pack_size));
  if (!ReadExactly(source, at, static_cast<std::size_t>(header.pack_size),
                   reinterpret_cast<unsigned char*>(lzma.data() + packed_at))) {
    return {};
  }
  ArchiveReading reading(MemorySource(std::move(lzma)));
  struct archive_entry* entry = nullptr;
  if (!reading.Open(true) || Lib().archive_filter_code(reading.Get(), 0) != ARCHIVE_FILTER_LZMA ||
      Lib().archive_read_next_header(reading.Get(), &entry) != ARCHIVE_OK) {
    return {};
  }
  std::vector<unsigned char> unpacked(static_cast<std::size_t>(header.unpack_size));
  std::size_t got = 0;
  while (got < unpacked.size()) {
    const la_ssize_t read = Lib().archive_read_data(reading.Get(), unpacked.data() + got, unpacked.size() - got);
    if (read <= 0) return {};
    got += static_cast<std::size_t>(read);
  }
  return unpacked;
}

}  // namespace

std::optional<std::string> SevenZipBeyondCaps(ByteSource& source, const std::string& archive_named) {
  unsigned char start_bytes[SevenZipStartBytes];
  if (!ReadExactly(source, 0, sizeof start_bytes, start_bytes)) return std::nullopt;
  const SevenZipStart start = ReadSevenZipStart(start_bytes, sizeof start_bytes);
  if (!start.is_7z || start.header_offset > source.Size() || start.header_size > source.Size() - start.header_offset) {
    return std::nullopt;
  }
  const std::string too_big = archive_named + " ist zu groß für magazin: ";
  const std::string header_too_big =
      too_big + "sein Inhaltsverzeichnis hätte mehr als " + std::to_string(MaxSevenZipHeader >> 20) + " MiB.";
  if (start.header_size > MaxSevenZipHeader) return header_too_big;
  std::vector<unsigned char> bytes;
  if (!ReadExactly(source, start.header_offset, static_cast<std::size_t>(start.header_size), bytes)) {
    return std::nullopt;
  }
  SevenZipHeader header = ReadSevenZipHeader(bytes.data(), bytes.size());
  if (header.kind == SevenZipHeader::Kind::Encoded) {
    if (header.unpack_size > MaxSevenZipHeader) return header_too_big;
    // Another coder (an encrypted header): its size is held, and libarchive reads the rest.
    if (header.lzma_properties.empty()) return std::nullopt;
    bytes = UnpackedSevenZipHeader(source, header);
    if (bytes.empty()) return std::nullopt;
    header = ReadSevenZipHeader(bytes.data(), bytes.size());
  }
  if (header.kind != SevenZipHeader::Kind::Plain) {
    return archive_named + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
  }
  if (header.files > MemoryTree::MaxEntries) {
    return too_big + "mehr als " + std::to_string(MemoryTree::MaxEntries) + " Einträge.";
  }
  return std::nullopt;
}

}  // namespace magazin
