// A cabinet (CAB) checked before libarchive is let at it: its header, the folders' entries and
// each data block's header, as the format lays them out (all numbers little-endian).
#include "volume/formats/cabinet_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "volume/formats/little_endian.h"

namespace magazin {

bool CabinetBlocksSound(ByteSource& source) {
  constexpr std::size_t SearchBytes = 128 << 10;
  constexpr std::uint32_t MaxUnpackedBlock = 32768, MaxPackedBlock = 32768 + 6144;
  constexpr std::uint32_t HasReserve = 4;
  std::vector<unsigned char> head(static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), SearchBytes)));
  if (source.ReadAt(0, reinterpret_cast<char*>(head.data()), head.size()) != static_cast<std::ptrdiff_t>(head.size())) {
    return false;
  }
  std::size_t at = 0;
  for (;; ++at) {
    if (at + 36 > head.size()) return true;  // no cabinet header: nothing libarchive would pass over
    if (std::memcmp(head.data() + at, "MSCF", 4) == 0 && Le32(head.data() + at + 4) == 0) break;
  }
  const std::uint64_t size = source.Size();
  auto read = [&](std::uint64_t offset, std::size_t count, unsigned char* into) {
    return offset + count <= size && source.ReadAt(offset, reinterpret_cast<char*>(into), count) == static_cast<std::ptrdiff_t>(count);
  };
  unsigned char header[40];
  if (!read(at, 36, header)) return false;
  const unsigned folders = Le16(header + 26), flags = Le16(header + 30);
  std::uint64_t folder_at = at + 36;
  unsigned folder_reserve = 0, block_reserve = 0;
  if ((flags & HasReserve) != 0) {
    if (!read(folder_at, 4, header)) return false;
    folder_reserve = header[2];
    block_reserve = header[3];
    folder_at += 4 + Le16(header);
  }
  // The names of the cabinets before and after this one, when it is part of a set.
  for (std::uint32_t bit : {1u, 2u}) {
    if ((flags & bit) == 0) continue;
    for (int strings = 0; strings < 2; ++strings) {
      unsigned char c = 1;
      while (c != 0) {
        if (!read(folder_at++, 1, &c)) return false;
      }
    }
  }
  for (unsigned folder = 0; folder < folders; ++folder, folder_at += 8 + folder_reserve) {
    unsigned char entry[8];
    if (!read(folder_at, 8, entry)) return false;
    std::uint64_t block_at = at + Le32(entry);
    const unsigned blocks = Le16(entry + 4);
    const bool stored = (Le16(entry + 6) & 0x0F) == 0;
    for (unsigned block = 0; block < blocks; ++block) {
      unsigned char data[8];
      if (!read(block_at, 8, data)) return false;
      const std::uint32_t packed = Le16(data + 4), unpacked = Le16(data + 6);
      if (packed > MaxPackedBlock || unpacked > MaxUnpackedBlock || (stored && packed != unpacked)) return false;
      block_at += 8 + block_reserve + packed;
      if (block_at > size) return false;
    }
  }
  return true;
}

}  // namespace magazin
