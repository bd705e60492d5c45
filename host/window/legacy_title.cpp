// The window's title in Latin-1, for the X11 property that predates UTF-8.
#include "host/window/window_manager.h"

#include <cstdint>

namespace magazin {

std::string Latin1Title(std::string_view utf8) {
  std::string latin1;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[at]);
    if (lead < 0x80) {
      latin1 += static_cast<char>(lead);
      ++at;
      continue;
    }
    // The length the lead byte announces, and the continuation bytes that are there.
    const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    std::size_t continued = 1;
    while (continued < length && at + continued < utf8.size() &&
           (static_cast<std::uint8_t>(utf8[at + continued]) & 0xC0) == 0x80) {
      ++continued;
    }
    if (length == 2 && continued == 2 && lead <= 0xC3) {
      latin1 += static_cast<char>(((lead & 0x1F) << 6) | (static_cast<std::uint8_t>(utf8[at + 1]) & 0x3F));
    } else {
      latin1 += '?';
    }
    at += continued;
  }
  return latin1;
}

}  // namespace magazin
