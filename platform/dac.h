// The VGA DAC: 256 colour entries of 6-bit red, green, blue behind ports 3C8h and 3C9h.
#pragma once

#include <array>
#include <cstdint>

namespace magazin {

struct DacColour {
  std::uint8_t red = 0, green = 0, blue = 0;  // 0-63 each
  bool operator==(const DacColour&) const = default;
};

inline constexpr std::uint16_t DacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t DacDataPort = 0x3C9;

class Dac {
 public:
  Dac() { LoadMode3Defaults(); }

  // What a mode 3 set leaves in the DAC on a standard VGA: entry n (n < 64) is colour n of the
  // 64-colour set, bit 2 red, bit 1 green, bit 0 blue at 42, bits 5, 4, 3 adding 21 to red,
  // green, blue. Entries 64-255 are black; no palette register of a text mode reaches them.
  void LoadMode3Defaults();

  // Port 3C8h: the entry the next three data writes go to.
  void WriteIndex(std::uint8_t index) {
    index_ = index;
    component_ = 0;
  }
  // Port 3C9h: red, green, blue in turn, low 6 bits of each; after blue the index moves on.
  void WriteData(std::uint8_t value);

  const DacColour& Entry(int index) const { return entries_[index & 0xFF]; }
  std::uint64_t Changes() const { return changes_; }

 private:
  std::array<DacColour, 256> entries_{};
  std::uint8_t index_ = 0;
  int component_ = 0;
  std::uint64_t changes_ = 0;
};

}  // namespace magazin
