// Finding a word in a line of code page 437 text, whatever the case of its letters.
#include "program/core/find_word.h"

#include <array>
#include <cstdint>

#include "platform/code_page_437.h"

namespace magazin {

namespace {

// The small letter of a capital among the characters code page 437 has: Latin (A-Z, and À-Þ
// but for ×) and Greek (Α-Ω); every other character is its own.
char32_t SmallLetter(char32_t character) {
  if (character >= U'A' && character <= U'Z') return character + 0x20;
  if (character >= 0xC0 && character <= 0xDE && character != 0xD7) return character + 0x20;
  if (character >= 0x391 && character <= 0x3A9 && character != 0x3A2) return character + 0x20;
  return character;
}

// Each code's character as it is compared.
const std::array<char32_t, 256>& Folded() {
  static const std::array<char32_t, 256> folded = [] {
    std::array<char32_t, 256> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
      table[code] = SmallLetter(Cp437CodePoint(static_cast<std::uint8_t>(code)));
    }
    return table;
  }();
  return folded;
}

}  // namespace

std::optional<std::size_t> FindWord(std::string_view line, std::string_view word, std::size_t from) {
  if (word.empty() || word.size() > line.size()) return std::nullopt;
  const std::array<char32_t, 256>& folded = Folded();
  auto same = [&](char a, char b) {
    return folded[static_cast<unsigned char>(a)] == folded[static_cast<unsigned char>(b)];
  };
  for (std::size_t start = from; start + word.size() <= line.size(); ++start) {
    std::size_t i = 0;
    while (i < word.size() && same(line[start + i], word[i])) ++i;
    if (i == word.size()) return start;
  }
  return std::nullopt;
}

}  // namespace magazin
