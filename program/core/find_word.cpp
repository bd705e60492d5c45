// Finding a word in a line of code page 437 text, whatever the case of its letters.
#include "program/core/find_word.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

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

}  // namespace

const std::array<std::uint8_t, 256>& AlikeCodes() {
  static const std::array<std::uint8_t, 256> alike = [] {
    // Each code's character as it is compared; the first code that has it stands for it.
    std::array<char32_t, 256> folded{};
    std::array<std::uint8_t, 256> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
      folded[code] = SmallLetter(Cp437CodePoint(static_cast<std::uint8_t>(code)));
      std::size_t first = 0;
      while (folded[first] != folded[code]) ++first;
      table[code] = static_cast<std::uint8_t>(first);
    }
    return table;
  }();
  return alike;
}

std::optional<std::size_t> FindWord(std::string_view line, std::string_view word, std::size_t from) {
  if (word.empty() || word.size() > line.size()) return std::nullopt;
  const std::array<std::uint8_t, 256>& alike = AlikeCodes();
  auto same = [&](char a, char b) {
    return alike[static_cast<unsigned char>(a)] == alike[static_cast<unsigned char>(b)];
  };
  for (std::size_t start = from; start + word.size() <= line.size(); ++start) {
    std::size_t i = 0;
    while (i < word.size() && same(line[start + i], word[i])) ++i;
    if (i == word.size()) return start;
  }
  return std::nullopt;
}

namespace {

// The codes alike the word's code at `index`; none past its end.
std::vector<char> AlikeAt(std::string_view word, std::size_t index) {
  std::vector<char> codes;
  if (index >= word.size()) return codes;
  const std::array<std::uint8_t, 256>& alike = AlikeCodes();
  for (int code = 0; code < 256; ++code) {
    if (alike[static_cast<std::size_t>(code)] == alike[static_cast<unsigned char>(word[index])]) {
      codes.push_back(static_cast<char>(code));
    }
  }
  return codes;
}

std::string AlikeWord(std::string_view word) {
  std::string codes;
  for (char c : word) codes += static_cast<char>(AlikeCodes()[static_cast<unsigned char>(c)]);
  return codes;
}

}  // namespace

WordFinder::WordFinder(std::string_view word)
    : alike_(AlikeCodes()), word_(AlikeWord(word)), starts_(AlikeAt(word, 0), AlikeAt(word, 1)) {}

bool WordFinder::In(std::string_view line) const {
  if (word_.empty() || word_.size() > line.size()) return false;
  // Each start leaves room for the word, and so a byte after it for the second code.
  const std::size_t starts = line.size() - word_.size() + 1;
  auto rest_at = [&](std::size_t start) {
    for (std::size_t i = 2; i < word_.size(); ++i) {
      if (alike_[static_cast<unsigned char>(line[start + i])] != static_cast<unsigned char>(word_[i])) return false;
    }
    return true;
  };
  std::size_t start = 0;
  for (; start + CodePairs::Group <= starts; start += CodePairs::Group) {
    for (unsigned found = starts_.In16(line.data() + start); found != 0; found &= found - 1) {
      if (rest_at(start + static_cast<std::size_t>(std::countr_zero(found)))) return true;
    }
  }
  for (; start < starts; ++start) {
    if (starts_.At(line.data() + start) && rest_at(start)) return true;
  }
  return false;
}

}  // namespace magazin
