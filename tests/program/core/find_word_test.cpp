// Finding a word in a line of code page 437 text, whatever the case of its letters.
#include "program/core/find_word.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/code_page_437.h"

namespace magazin {
namespace {

TEST(FindWordTest, CaseTable) {
  // Code page 437: Ä 8Eh ä 84h, Ö 99h ö 94h, Ü 9Ah ü 81h, ß E1h, É 90h é 82h, Σ E4h σ E5h.
  struct Case {
    std::string line, word;
    std::size_t from;
    std::optional<std::size_t> start;
  };
  const std::vector<Case> cases = {
      {"Hallo Welt", "welt", 0, 6},                   // at the line's end
      {"HALLO Welt", "hallo", 0, 0},                  // at its start
      {"Hallo Welt", "WeLT", 0, 6},
      {"\x8Erger", "\x84rger", 0, 0},                 // Ä finds ä and back
      {"\x84RGER", "\x8Erger", 0, 0},
      {"Gr\x99\xE1" "e", "GR\x94\xE1" "E", 0, 0},     // Ö ö, and ß as itself
      {"s\x81\xE1", "S\x9A\xE1", 0, 0},               // ü Ü at the end
      {"Stra\xE1" "e", "STRA\xE1" "E", 0, 0},
      {"Strasse", "stra\xE1" "e", 0, std::nullopt},   // ß is one letter, not ss
      {"Stra\xE1" "e", "strasse", 0, std::nullopt},
      {"\x9A" "ber", "uber", 0, std::nullopt},        // an umlaut is not its plain letter
      {"\x90t\x82", "\x82T\x90", 0, 0},               // the code page's other letters with two cases
      {"\xE4\xE5", "\xE5\xE4", 0, 0},
      {"[x] @", "{X} `", 0, std::nullopt},            // 20h apart, but not letters
      {"aa aa", "AA", 1, 3},                          // from a later byte on
      {"Aal", "aal", 1, std::nullopt},
      {"kurz", "kurz", 4, std::nullopt},
      {"ab", "abc", 0, std::nullopt},
      {"Hallo", "", 0, std::nullopt},
      {"", "x", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line \"" << Cp437ToUtf8(c.line) << "\" word \"" << Cp437ToUtf8(c.word)
                                      << "\" from " << c.from);
    EXPECT_EQ(FindWord(c.line, c.word, c.from), c.start);
    if (c.from == 0) {
      EXPECT_EQ(WordFinder(c.word).In(c.line), c.start.has_value());
    }
  }
}

TEST(FindWordTest, TheFinderFindsAWordWhereverItStandsInAnyCase) {
  // Lines as the viewer holds them, 76 codes: the word in the other case at every place, across
  // each edge of the sixteen places looked at in one go and up to the end; beside each the same
  // with its last code changed, which holds it nowhere. A word ending in a blank finds it in the
  // blanks that fill a line out.
  const std::vector<std::pair<std::string, std::string>> words = {
      {"\x81" "bung", "\x9A" "BUNG"}, {"Schleife", "sCHLEIFE"}, {"s", "S"}, {"\xE1", "\xE1"},
      {"\xE4\xE5", "\xE5\xE4"}, {"x ", "X "}, {"ab", "AB"},
  };
  for (const auto& [word, other_case] : words) {
    SCOPED_TRACE(Cp437ToUtf8(word));
    const WordFinder finder(word);
    for (std::size_t at = 0; at + word.size() <= 76; ++at) {
      std::string line(76, '.');
      line.replace(at, word.size(), other_case);
      EXPECT_TRUE(finder.In(line)) << "at " << at;
      line[at + word.size() - 1] = '#';
      EXPECT_FALSE(finder.In(line)) << "at " << at << ", its last code changed";
    }
    EXPECT_EQ(finder.In(std::string(75, '.') + "x" + std::string(10, ' ')), word == "x ");
  }
}

TEST(FindWordTest, TheFinderFindsWhatFindWordFinds) {
  // Lines of every length made of codes that are alike, nearly alike or parts of the words.
  const std::string codes = "sSchlCH\x81\x9Au\xE1 x.";
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    std::string line(next() % 90, ' ');
    for (char& c : line) c = codes[next() % codes.size()];
    lines.push_back(line);
  }
  for (const std::string word : {"sch", "\x9A" "s", "ss", "s", "\xE1" "s ", "CHL\x81"}) {
    SCOPED_TRACE(Cp437ToUtf8(word));
    const WordFinder finder(word);
    for (const std::string& line : lines) EXPECT_EQ(finder.In(line), FindWord(line, word).has_value()) << Cp437ToUtf8(line);
  }
}

}  // namespace
}  // namespace magazin
