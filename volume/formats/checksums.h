// The check values the archive formats keep of their headers and files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace magazin {

// CRC-32 (polynomial EDB88320h, reflected, inverted before and after), as ARJ and ZIP keep it,
// carried on over another piece: start with 0.
std::uint32_t Crc32(std::uint32_t crc, const char* bytes, std::size_t size);

// CRC-16 with the polynomial x^16 + x^15 + x^2 + 1, low bit first, starting at 0, as LHA keeps it.
std::uint16_t Crc16(std::uint16_t crc, const char* bytes, std::size_t size);

}  // namespace magazin
