// A 7z archive's header read as far as the listing's cap needs it, before libarchive is let at
// it: libarchive parses the whole header before it gives the first entry, so a small archive
// declaring millions of files would cost gigabytes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace magazin {

// The signature header's 32 bytes at the start of every 7z archive.
inline constexpr std::size_t SevenZipStartBytes = 32;

struct SevenZipStart {
  bool is_7z = false;
  std::uint64_t header_offset = 0;  // in the file
  std::uint64_t header_size = 0;
};

// Where the header is, from the signature header (its CRC checked); is_7z false for other bytes.
SevenZipStart ReadSevenZipStart(const unsigned char* bytes, std::size_t size);

struct SevenZipHeader {
  enum class Kind : std::uint8_t {
    Plain,    // the header itself: `files` is how many it declares
    Encoded,  // packed: where (from the end of the signature header), how big, what it unpacks to
    Damaged,  // nothing a 7z header holds
  } kind = Kind::Damaged;
  std::uint64_t files = 0;
  std::uint64_t pack_position = 0;
  std::uint64_t pack_size = 0;
  std::uint64_t unpack_size = 0;
  // The five property bytes when the header is packed by LZMA alone; empty for other coders
  // (an encrypted header, another method).
  std::string lzma_properties;
};

SevenZipHeader ReadSevenZipHeader(const unsigned char* bytes, std::size_t size);

}  // namespace magazin
