// Text stand-ins for the built-in glyphs, for showing the screen where the glyphs themselves cannot
// be drawn: a terminal, a log, a test failure.
#pragma once

#include <cstdint>
#include <string_view>

namespace magazin {

// The UTF-8 text of the one Unicode character that looks most like the glyph for `code`; a single
// blank for an empty glyph. Every character is one terminal column wide.
std::string_view StandIn(std::uint8_t code);

// A single printable ASCII byte that looks like the glyph for `code`, for terminals that are not
// UTF-8; a blank for an empty glyph.
std::string_view AsciiStandIn(std::uint8_t code);

}  // namespace magazin
