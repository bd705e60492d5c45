// Code page 437, the character set of the PC's DOS, as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace magazin {

// The UTF-8 text of the code page 437 character with this code.
std::string_view Cp437Character(std::uint8_t code);
// The same character as a Unicode code point.
char32_t Cp437CodePoint(std::uint8_t code);
std::string Cp437ToUtf8(std::string_view bytes);

// The code of a Unicode character in code page 437, or nothing when it has none. Characters
// below 128 are their own codes, control characters included; the graphic characters the PC
// shows for codes 1-31 and 127 also give those codes.
std::optional<std::uint8_t> Cp437Code(char32_t character);

}  // namespace magazin
