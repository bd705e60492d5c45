// Numbers as the DOS-era formats store them: least significant byte first.
#pragma once

#include <cstdint>

namespace magazin {

inline std::uint32_t Le16(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}
inline std::uint32_t Le32(const unsigned char* bytes) { return Le16(bytes) | Le16(bytes + 2) << 16; }
inline std::uint64_t Le64(const unsigned char* bytes) {
  return Le32(bytes) | static_cast<std::uint64_t>(Le32(bytes + 4)) << 32;
}

}  // namespace magazin
