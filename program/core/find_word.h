// Finding a word in a line of code page 437 text, whatever the case of its letters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_pairs.h"

namespace magazin {

// Where `word` first stands in `line` at or after byte `from`, both in code page 437, counted
// from 0; nothing when it does not, or when the word is empty. The two are compared as the text
// they decode to, each letter as its small letter: A-Z, the umlauts (Ä ä, Ö ö, Ü ü) and the
// other letters of the code page that have two cases (É é, Ñ ñ, Σ σ ...). ß has no capital in
// code page 437 and matches only itself, so a match is as many bytes long as the word.
std::optional<std::size_t> FindWord(std::string_view line, std::string_view word, std::size_t from = 0);

// Each code as FindWord compares it: two codes compare alike exactly when they give the same
// here, the lowest code of those alike.
const std::array<std::uint8_t, 256>& AlikeCodes();

// A word looked for in many lines, found where FindWord finds it: a start is tried only where
// the line holds a code alike the word's first and next to it one alike its second, and those
// places are looked for many at a time.
class WordFinder {
 public:
  explicit WordFinder(std::string_view word);
  // Whether FindWord finds the word in `line`.
  bool In(std::string_view line) const;

 private:
  const std::array<std::uint8_t, 256>& alike_;
  std::string word_;  // its codes as they compare
  CodePairs starts_;
};

}  // namespace magazin
