// Messages in the locale's character set: UTF-8 as it is, else ASCII as German is written without
// its own letters.
#include "session/screen_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/display/stand_ins.h"

namespace magazin {
namespace {

TEST(ScreenTextTest, MessagesInAsciiSpellOutWhatAsciiLacks) {
  struct Case {
    const char* text;
    const char* ascii;
  };
  const std::vector<Case> cases = {
      {"Sektorbote 4/94 - Das Diskmagazin für Tüftler", "Sektorbote 4/94 - Das Diskmagazin fuer Tueftler"},
      {"Größe, Übung, Ärger, Öl, daß", "Groesse, Uebung, Aerger, Oel, dass"},
      {"80 × 20 nötig", "80 x 20 noetig"},
      // Box pieces of both kinds, and the rest of what the glyphs show, by their stand-ins.
      {"┌─┐│└┘ ╔═╗║╚╝ ├┼┤", "+-+|++ +-+|++ +++"},
      {"é ½ « » ° ▒ α", "e / < > o # a"},
      {"€ → 日本", "E ? ??"},
      // A file name in the locale's own character set (ISO 8859-1 ü) stays as it came.
      {"T\xFC" "ftler.zip", "T\xFC" "ftler.zip"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InCharset(c.text, false), c.ascii) << c.text;
    EXPECT_EQ(InCharset(c.text, true), c.text);
  }
}

// In an 8-bit charset each character is its byte where the charset has it, and only what it lacks
// is spelled as in ASCII; text read in that charset comes back as UTF-8.
TEST(ScreenTextTest, EightBitCharsetsKeepWhatTheyHave) {
  struct Case {
    const char* charset;
    const char* text;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"ISO-8859-1", "Das Diskmagazin für Tüftler", "Das Diskmagazin f\xFCr T\xFC" "ftler"},
      {"ISO-8859-1", "Größe × ½ °", "Gr\xF6\xDF" "e \xD7 \xBD \xB0"},
      // What Latin-1 lacks: box pieces, the euro, CJK.
      {"ISO-8859-1", "┌─┐ € 日", "+-+ E ?"},
      {"ISO-8859-15", "€ ä", "\xA4 \xE4"},
      // Control characters as in ASCII, never as the charset's C1 bytes.
      {"ISO-8859-1", "a\x1b[2Jb\xC2\x9B", "a\\x1B[2Jb\\x9B"},
      // A charset iconv does not know: ASCII.
      {"MAGAZIN-NO-SUCH-CHARSET", "für", "fuer"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InCharset(c.text, std::string_view(c.charset)), c.shown) << c.charset << ": " << c.text;
  }
  EXPECT_EQ(FromCharset("T\xFC" "ftler \xA4", "ISO-8859-1"), "Tüftler ¤");
  EXPECT_EQ(FromCharset("T\xFC" "ftler \xA4", "ISO-8859-15"), "Tüftler €");
  EXPECT_EQ(FromCharset("Tüftler", "UTF-8"), "Tüftler");
  EXPECT_EQ(FromCharset("T\xFC", "MAGAZIN-NO-SUCH-CHARSET"), "T\xFC");
}

// The code points of UTF-8 text; none for text that is no UTF-8.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = point << 6 | (next & 0x3F);
    }
    points.push_back(point);
    at += length;
  }
  return points;
}

// Every byte, every C1 code as UTF-8 and control characters spelt overlong, in a name between
// letters: what comes out controls no terminal, in either output, as a name or in a message.
TEST(ScreenTextTest, NothingFromAnIssueControlsATerminal) {
  std::vector<std::string> inserts;
  for (int byte = 0; byte < 256; ++byte) inserts.emplace_back(1, static_cast<char>(byte));
  for (int code = 0x80; code < 0xA0; ++code) inserts.push_back(std::string("\xC2") + static_cast<char>(code));
  inserts.insert(inserts.end(), {"\xC0\x9B", "\xE0\x80\x9B", "\xF0\x80\x80\x9B", "\xED\xA0\x80", "\x1B]0;T\x07"});
  for (const std::string& insert : inserts) {
    const std::string name = "A" + insert + "\xC3\xA4Z";  // ä as UTF-8 stays what it is
    SCOPED_TRACE(::testing::PrintToString(name));
    for (const bool keep_line_feeds : {false, true}) {
      const std::string utf8 = Harmless(name, true, keep_line_feeds);
      const std::optional<std::vector<char32_t>> points = CodePoints(utf8);
      bool line_feed = false;
      for (const char32_t point : points.value_or(std::vector<char32_t>{})) {
        line_feed = line_feed || point == '\n';
        EXPECT_FALSE((point < 0x20 && point != '\n') || (point >= 0x7F && point < 0xA0)) << static_cast<std::uint32_t>(point);
      }
      // Only bytes A0h and up that are no UTF-8 make it no UTF-8, and they are no controls.
      if (!points) {
        EXPECT_GE(static_cast<unsigned char>(insert[0]), 0xA0) << utf8;
      }
      EXPECT_EQ(line_feed, keep_line_feeds && insert == "\n");
      EXPECT_TRUE(utf8.starts_with("A") && utf8.ends_with("\xC3\xA4Z"));
      for (const std::string& ascii : {Harmless(name, false, keep_line_feeds), InCharset(name, false)}) {
        for (const char c : ascii) {
          const auto byte = static_cast<unsigned char>(c);
          EXPECT_FALSE((byte < 0x20 && byte != '\n') || (byte >= 0x7F && byte < 0xA0)) << ::testing::PrintToString(ascii);
        }
      }
    }
  }
  // The stand-ins: the program's glyph in UTF-8, the code in ASCII.
  EXPECT_EQ(Harmless("HEFT\x1B[2J", false), "HEFT\\x1B[2J");
  EXPECT_EQ(Harmless("HEFT\xC2\x9B" "31m", false), "HEFT\\x9B" "31m");
  EXPECT_EQ(Harmless("HEFT\x9B" "31m", true), std::string("HEFT") + std::string(StandIn(0x9B)) + "31m");
  EXPECT_EQ(Harmless("A\x7F\n", true), std::string("A") + std::string(StandIn(0x7F)) + std::string(StandIn('\n')));
  EXPECT_EQ(InCharset("Zeile 1\nZeile 2\x07\n", false), "Zeile 1\nZeile 2\\x07\n");
}

}  // namespace
}  // namespace magazin
