// The VGA DAC: 256 colour entries of 6-bit red, green, blue behind ports 3C8h and 3C9h.
#include "platform/dac.h"

#include <array>

namespace magazin {

void Dac::LoadMode3Defaults() {
  // Worked out once: every machine loads them, a shelf's as many times as it has issues.
  static const std::array<DacColour, 256> defaults = [] {
    std::array<DacColour, 256> entries{};
    for (int n = 0; n < 64; ++n) {
      entries[static_cast<std::size_t>(n)] = {static_cast<std::uint8_t>((n & 4 ? 42 : 0) + (n & 32 ? 21 : 0)),
                                              static_cast<std::uint8_t>((n & 2 ? 42 : 0) + (n & 16 ? 21 : 0)),
                                              static_cast<std::uint8_t>((n & 1 ? 42 : 0) + (n & 8 ? 21 : 0))};
    }
    return entries;
  }();
  entries_ = defaults;
  index_ = 0;
  component_ = 0;
  ++changes_;
}

void Dac::WriteData(std::uint8_t value) {
  DacColour& entry = entries_[index_];
  std::uint8_t six_bits = value & 0x3F;
  switch (component_) {
    case 0: entry.red = six_bits; break;
    case 1: entry.green = six_bits; break;
    default: entry.blue = six_bits; break;
  }
  ++changes_;
  if (++component_ == 3) {
    component_ = 0;
    ++index_;  // wraps from 255 to 0 like the hardware's 8-bit index
  }
}

}  // namespace magazin
