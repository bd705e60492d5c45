// What libarchive's English error text says of an entry: the one place that reads it.
#include "volume/formats/libarchive_errors.h"

#include <cstdlib>
#include <string_view>

namespace magazin {

namespace {

// The PKZIP method numbers libarchive names when it cannot unpack them.
std::string ZipMethodName(int method) {
  switch (method) {
    case 1: return "Shrink";
    case 2:
    case 3:
    case 4:
    case 5: return "Reduce";
    case 6: return "Implode";
    case 7: return "Tokenize";
    case 9: return "Deflate64";
    case 10: return "PKWARE-Implode";
    case 18: return "IBM TERSE";
    case 19: return "IBM LZ77";
    case 96: return "JPEG";
    case 97: return "WavPack";
    default: return "Nummer " + std::to_string(method);
  }
}

}  // namespace

std::string UnreadableMethod(const char* error) {
  if (error == nullptr) return {};
  const std::string_view text(error);
  constexpr std::string_view ZipMethod = "Unsupported ZIP compression method (";
  if (auto at = text.find(ZipMethod); at != std::string_view::npos) {
    const int method = std::atoi(error + at + ZipMethod.size());
    return "mit dem Verfahren " + ZipMethodName(method);
  }
  if (text.find("nsupported") != std::string_view::npos || text.find("Unknown codec") != std::string_view::npos ||
      text.find("nknown compression") != std::string_view::npos) {
    return "mit einem Verfahren";
  }
  return {};
}

}  // namespace magazin
