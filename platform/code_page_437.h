// Code page 437, the character set of the PC's DOS, as Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace magazin {

// The UTF-8 text of the code page 437 character with this code.
std::string_view Cp437Character(std::uint8_t code);
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace magazin
