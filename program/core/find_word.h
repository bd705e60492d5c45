// Finding a word in a line of code page 437 text, whatever the case of its letters.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace magazin {

// Where `word` first stands in `line` at or after byte `from`, both in code page 437, counted
// from 0; nothing when it does not, or when the word is empty. The two are compared as the text
// they decode to, each letter as its small letter: A-Z, the umlauts (Ä ä, Ö ö, Ü ü) and the
// other letters of the code page that have two cases (É é, Ñ ñ, Σ σ ...). ß has no capital in
// code page 437 and matches only itself, so a match is as many bytes long as the word.
std::optional<std::size_t> FindWord(std::string_view line, std::string_view word, std::size_t from = 0);

}  // namespace magazin
