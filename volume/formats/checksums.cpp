// The check values the archive formats keep of their headers and files, one table each.
#include "volume/formats/checksums.h"

#include <array>

namespace magazin {

namespace {

template <typename Value>
std::array<Value, 256> ReflectedTable(Value polynomial) {
  std::array<Value, 256> made{};
  for (unsigned n = 0; n < 256; ++n) {
    Value c = static_cast<Value>(n);
    // One step per bit, lowest first. With 0xA001, n = 0x80 is shifted down to 1 in seven steps
    // and the eighth turns it into 0xA001, so made[0x80] is the polynomial itself.
    for (int bit = 0; bit < 8; ++bit) c = static_cast<Value>((c & 1) ? polynomial ^ (c >> 1) : c >> 1);
    made[n] = c;
  }
  return made;
}

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const char* bytes, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = ReflectedTable<std::uint32_t>(0xEDB88320u);
  // Undoes the final inversion of the piece before, so that chained calls give the value of the
  // joined bytes; a start of 0 becomes all ones.
  std::uint32_t c = ~crc;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
  return ~c;
}

std::uint16_t Crc16(std::uint16_t crc, const char* bytes, std::size_t size) {
  static const std::array<std::uint16_t, 256> table = ReflectedTable<std::uint16_t>(0xA001);
  for (std::size_t i = 0; i < size; ++i) {
    crc = static_cast<std::uint16_t>(table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8));
  }
  return crc;
}

}  // namespace magazin
