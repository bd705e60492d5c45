// The built-in glyph set as the 3,584-byte image the BIOS font load takes, parsed at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "program/display/glyph_pictures.h"

namespace magazin {

inline constexpr int GlyphCount = 256;
inline constexpr int GlyphHeight = 14;
inline constexpr int GlyphImageSize = GlyphCount * GlyphHeight;  // 3,584 bytes

using GlyphImageBytes = std::array<std::uint8_t, GlyphImageSize>;

namespace glyph_parse {

// A malformed picture stops the build: a throw cannot be evaluated at compile time.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace glyph_parse

// Picture text: for each non-empty glyph a header line "NNN description" (the code as three
// decimal digits), then 14 lines of 8 characters, '#' for a set pixel and '.' for a clear one,
// row 0 first, leftmost pixel first. Blank lines between glyphs are allowed; a code not listed
// is an empty glyph; no code is listed twice.
constexpr GlyphImageBytes ParseGlyphPictures(std::string_view text) {
  GlyphImageBytes image{};
  std::array<bool, GlyphCount> seen{};
  std::size_t pos = 0;
  // Scanned by hand: the library's find does not evaluate at compile time under -fsanitize.
  auto next_line = [&]() {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n') ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return line;
  };
  while (pos < text.size()) {
    std::string_view header = next_line();
    if (header.empty()) continue;
    if (header.size() < 3 || !glyph_parse::IsDigit(header[0]) || !glyph_parse::IsDigit(header[1]) ||
        !glyph_parse::IsDigit(header[2]) || (header.size() > 3 && header[3] != ' ')) {
      throw "glyph header must start with a three-digit code";
    }
    int code = (header[0] - '0') * 100 + (header[1] - '0') * 10 + (header[2] - '0');
    if (code >= GlyphCount) throw "glyph code above 255";
    if (seen[code]) throw "glyph code listed twice";
    seen[code] = true;
    for (int row = 0; row < GlyphHeight; ++row) {
      if (pos >= text.size()) throw "glyph picture ends early";
      std::string_view line = next_line();
      if (line.size() != 8) throw "glyph row must be 8 characters";
      std::uint8_t bits = 0;
      for (char c : line) {
        if (c != '#' && c != '.') throw "glyph row holds a character other than # and .";
        bits = static_cast<std::uint8_t>((bits << 1) | (c == '#' ? 1 : 0));
      }
      image[code * GlyphHeight + row] = bits;
    }
  }
  return image;
}

inline constexpr GlyphImageBytes GlyphImage = ParseGlyphPictures(GlyphPictures);

// The stored form the start-up reads: 819 numbers, each four image bytes from byte 292 on, least
// significant byte first. Bytes 0-291 and 3568-3583 of the image are zero and not stored.
inline constexpr int GlyphDataCount = 819;
inline constexpr int GlyphDataFirstElement = 73;  // element 73 of the 896-element buffer

constexpr std::array<std::int32_t, GlyphDataCount> MakeGlyphData(const GlyphImageBytes& image) {
  std::array<std::int32_t, GlyphDataCount> data{};
  for (int k = 0; k < GlyphDataCount; ++k) {
    int base = 4 * (GlyphDataFirstElement + k);
    std::uint32_t word = static_cast<std::uint32_t>(image[base]) |
                         static_cast<std::uint32_t>(image[base + 1]) << 8 |
                         static_cast<std::uint32_t>(image[base + 2]) << 16 |
                         static_cast<std::uint32_t>(image[base + 3]) << 24;
    data[k] = static_cast<std::int32_t>(word);
  }
  return data;
}

inline constexpr std::array<std::int32_t, GlyphDataCount> GlyphData = MakeGlyphData(GlyphImage);

}  // namespace magazin
