// Text stand-ins for the built-in glyphs, for showing the screen where the glyphs themselves cannot
// be drawn: a terminal, a log, a test failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace magazin {

// The UTF-8 text of the one Unicode character that looks most like the glyph for `code`; a single
// blank for an empty glyph. Every character is one terminal column wide.
std::string_view StandIn(std::uint8_t code);

// A single printable ASCII byte that looks like the glyph for `code`, for terminals that are not
// UTF-8; a blank for an empty glyph.
std::string_view AsciiStandIn(std::uint8_t code);

// The code whose glyph `character` (one UTF-8 character) stands in for, the lowest such code
// whose glyph is not empty; a blank is code 32. Nothing when no glyph shows it.
std::optional<std::uint8_t> CodeOfStandIn(std::string_view character);
// A UTF-8 text of stand-ins as the codes of their glyphs; nothing when a character has no glyph.
std::optional<std::string> CodesOfStandIns(std::string_view text);

}  // namespace magazin
